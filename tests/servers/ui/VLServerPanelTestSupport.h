#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

// Saves the window's picture among the screenshots of the build, to be looked at by eye.
inline void saveServerWindowScreenshot(QWidget &widget, const QString &name)
{
    const QString folder = QStringLiteral(VELMOR_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(widget.grab().save(folder + u'/' + name)) << name.toStdString();
}
