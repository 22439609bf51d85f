#include "controls/VLActionProgressIndicator.h"

#include "platform/VLLog.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Receiver : public QObject
{
    Q_OBJECT

public:
    QList<QObject *> senders;

public slots:
    void showProgress(QObject *sender) { senders.append(sender); }
};

class VLActionProgressIndicatorTests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        indicator.setRange(0, 0);
        indicator.resize(40, 16);
    }

    VLActionProgressIndicator indicator;
    Receiver receiver;
};

} // namespace

TEST_F(VLActionProgressIndicatorTests, sendsItsActionOncePerClickInsideIt)
{
    indicator.setTarget(&receiver);
    indicator.setAction("showProgress");

    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(receiver.senders, QList<QObject *>{&indicator});

    QTest::mousePress(&indicator, Qt::LeftButton, {}, QPoint(60, 8));
    QTest::mouseRelease(&indicator, Qt::LeftButton, {}, QPoint(60, 8));
    EXPECT_EQ(receiver.senders.size(), 1) << "a press outside the indicator";
}

TEST_F(VLActionProgressIndicatorTests, sendsNothingWithoutActionOrTarget)
{
    indicator.setTarget(&receiver);
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(receiver.senders.isEmpty());

    auto gone = std::make_unique<Receiver>();
    indicator.setTarget(gone.get());
    indicator.setAction("showProgress");
    gone.reset();
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_EQ(indicator.target(), nullptr);
}

TEST_F(VLActionProgressIndicatorTests, logsAnActionItsTargetDoesNotHave)
{
    VLLogCapture log;
    indicator.setTarget(&receiver);
    indicator.setAction("showActivity");
    QTest::mouseClick(&indicator, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(receiver.senders.isEmpty());
    EXPECT_TRUE(log.contains(
        QStringLiteral("The progress indicator's action showActivity is unknown to its target.")));
}

#include "VLActionProgressIndicatorTests.moc"
