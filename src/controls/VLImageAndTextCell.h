#pragma once

#include <QFont>
#include <QRectF>
#include <optional>
#include <QStyledItemDelegate>

// A list cell that draws an image beside its text: the row's decoration (icon, pixmap or image) in an image
// area at the left or right end, the display text in the rest. Without an image it is a plain text cell.
// The text settings (font, wrapping, eliding, editability) are the cell's own, not the view's.
class VLImageAndTextCell : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum ImageAlignment { ImageAlignLeft = 4, ImageAlignRight = 8 };

    explicit VLImageAndTextCell(QObject *parent = nullptr);

    double verticalBorder() const { return m_verticalBorder; }
    void setVerticalBorder(double border) { m_verticalBorder = border; }
    double horizontalBorder() const { return m_horizontalBorder; }
    void setHorizontalBorder(double border) { m_horizontalBorder = border; }
    // Right puts the image at the right end; any other value at the left.
    int imageAlignment() const { return m_imageAlignment; }
    void setImageAlignment(int alignment) { m_imageAlignment = alignment; }
    // The image area is as wide as it is high, rather than the image's own width.
    bool showImageSquare() const { return m_showImageSquare; }
    void setShowImageSquare(bool square) { m_showImageSquare = square; }
    // Off draws the image dimmed.
    bool isImageEnabled() const { return m_imageEnabled; }
    void setImageEnabled(bool enabled) { m_imageEnabled = enabled; }
    // The text becomes one 16-point line centred vertically.
    bool verticallyCentreText() const { return m_verticallyCentreText; }
    void setVerticallyCentreText(bool centre) { m_verticallyCentreText = centre; }

    // Unset, the view's font is used.
    void setFont(const QFont &font) { m_font = font; }
    std::optional<QFont> font() const { return m_font; }
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps) { m_wraps = wraps; }
    Qt::TextElideMode lineBreakMode() const { return m_elideMode; }
    void setLineBreakMode(Qt::TextElideMode mode) { m_elideMode = mode; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }

    // The layout for a cell frame; imageWidth is the image's own width, used when the area is not square.
    // Without an image the image rectangle is empty and the text has the whole frame.
    QRectF imageRectForBounds(const QRectF &bounds, bool hasImage, double imageWidth) const;
    QRectF titleRectForBounds(const QRectF &bounds, bool hasImage, double imageWidth) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    // A double click on the image starts no editing: only the text area edits.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // The row's decoration, null when the row has none.
    static QIcon decorationOf(const QModelIndex &index);
    static double imageWidthFor(const QIcon &icon, double height);
    QFont fontFor(const QStyleOptionViewItem &option) const;
    // The title rectangle of the row's cell, its image taken from the row.
    QRectF titleRectOfRow(const QRectF &bounds, const QModelIndex &index) const;

    double m_verticalBorder = 1.0;
    double m_horizontalBorder = 3.0;
    int m_imageAlignment = ImageAlignLeft;
    bool m_showImageSquare = true;
    bool m_imageEnabled = true;
    bool m_verticallyCentreText = false;
    std::optional<QFont> m_font;
    bool m_wraps = true;
    Qt::TextElideMode m_elideMode = Qt::ElideRight;
    bool m_editable = true;
};
