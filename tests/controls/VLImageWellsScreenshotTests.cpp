#include "controls/VLArtworkView.h"
#include "controls/VLButtonAndTextCell.h"
#include "controls/VLImageAndTextCell.h"
#include "controls/VLItemCountCell.h"
#include "controls/VLProgressIndicatorCell.h"
#include "controls/VLUploadImageView.h"

#include "VLTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// Not a check of its own: the wells (empty, hovered, fixed, with a picture, failed) and the four list
// cells, for a person to look at.
TEST(VLImageWellsScreenshotTests, SavesThePictureOfTheWellsAndCells)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *wells = new QHBoxLayout;
    layout->addLayout(wells);
    QImage picture(120, 90, QImage::Format_ARGB32);
    {
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 120, 90);
        gradient.setColorAt(0, QColor(250, 180, 40));
        gradient.setColorAt(1, QColor(40, 90, 200));
        painter.fillRect(picture.rect(), gradient);
    }
    VLArtworkView *hovered = nullptr;
    for (int kind = 0; kind < 5; ++kind) {
        VLArtworkView *well = kind == 4 ? new VLUploadImageView : new VLArtworkView;
        well->setFixedSize(110, 110);
        if (kind == 1)
            hovered = well;
        if (kind == 2)
            well->setEditable(false);
        if (kind == 3)
            well->setImage(picture);
        if (kind == 4)
            static_cast<VLUploadImageView *>(well)->setImageURL(
                QUrl::fromLocalFile(QStringLiteral("/nonexistent.png")));
        wells->addWidget(well);
    }

    QStandardItemModel model;
    QPixmap icon(16, 16);
    icon.fill(QColor(60, 140, 80));
    for (int row = 0; row < 3; ++row)
        model.appendRow({new QStandardItem(QIcon(icon), QStringLiteral("Episode %1").arg(row + 1)),
                         new QStandardItem(QStringLiteral("Server %1").arg(row + 1)),
                         new QStandardItem(QString::number(row * 6 + 1)), new QStandardItem});
    auto *table = new QTableView;
    table->setModel(&model);
    table->setItemDelegateForColumn(0, new VLImageAndTextCell(table));
    auto *button = new VLButtonAndTextCell(table);
    button->setButtonImage(QIcon(icon));
    table->setItemDelegateForColumn(1, button);
    auto *count = new VLItemCountCell(table);
    count->setBackgroundColor(QColor(120, 130, 150));
    count->setHighlightTextColor(QColor(20, 90, 200));
    table->setItemDelegateForColumn(2, count);
    auto *spinner = new VLProgressIndicatorCell(table);
    spinner->setControlView(table, model.index(1, 3));
    spinner->startAnimation();
    table->setItemDelegateForColumn(3, spinner);
    table->selectRow(1);
    layout->addWidget(table);

    window.resize(600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(VLTest::waitUntil([&] { return window.isActiveWindow(); }));
    QEnterEvent enter(QPointF(20, 20), QPointF(20, 20), QPointF(20, 20));
    QApplication::sendEvent(hovered, &enter);

    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/image-wells-and-cells.png");
    ASSERT_TRUE(window.grab().save(path)) << path.toStdString();
}
