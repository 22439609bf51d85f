#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>

#include <functional>

// Makes a thumbnail of a picture in memory (an enclosure's artwork): scaled to fit the size, or, as a
// square thumbnail, cropped to cover it. The thumbnail is cached under the identifier; the block hears it
// on the main thread.
class VLResizeImageOperation
{
public:
    using SuccessBlock = std::function<void(const QImage &image, const QString &identifier)>;

    static VLResizeImageOperation resizeImageOperationWithOriginalImage(const QImage &image,
                                                                        const QSizeF &maxSize,
                                                                        const QString &identifier,
                                                                        SuccessBlock successBlock);

    void setMakeSquareImage(bool makeSquareImage) { m_makeSquareImage = makeSquareImage; }
    // The work, on the thread that runs the operation.
    void main() const;

private:
    QImage m_originalImage;
    QSizeF m_maxSize;
    QString m_identifier;
    SuccessBlock m_successBlock;
    bool m_makeSquareImage = false;
};
