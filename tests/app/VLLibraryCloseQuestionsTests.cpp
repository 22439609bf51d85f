/*
 * Checks which questions come up before a library closes and whether the close may go on, over a
 * table of job states, settings and answers. For the length of one case a scripted presenter takes
 * the place of the alert window: it answers from a queue and keeps the questions it got. The case
 * then compares both the result and that record, so a right result reached by the wrong questions
 * still fails. The ask setting lives in the shared user defaults, so it is set before each call
 * and removed after the last.
 */
#include "app/VLLibraryCloseQuestions.h"

#include "platform/VLAlert.h"
#include "platform/VLUserDefaults.h"

#include <QHash>

#include <gtest/gtest.h>

namespace {

const QString RunningQuestion = QStringLiteral("There are unfinished publishing jobs in progress.");
const QString ScheduledQuestion = QStringLiteral("Jobs are scheduled to be published.");
// Looked up by the question's text. An unknown question yields an empty string, so it fails the
// presenter's check as soon as it has an informative text of its own.
const QHash<QString, QString> InformativeTexts{
    {RunningQuestion, QStringLiteral("Are you sure you want to quit? This will cancel any incomplete jobs.")},
    {ScheduledQuestion,
     QStringLiteral("If you quit now, publish jobs that are scheduled will not be run. Are "
                    "you sure you want to quit?")},
};

// Answers each alert with "Quit" (0) or "Cancel" (1) in turn, checks its texts and buttons and keeps what
// was asked.
struct ScriptedAnswers
{
    // Installing the presenter hands back the one it replaces, which is kept for the destructor.
    // The lambda holds this, so the object must stay where it was built.
    explicit ScriptedAnswers(QList<int> answers)
        : m_answers(std::move(answers)), m_previous(VLAlert::setPresenter([this](const VLAlert &alert) {
              asked.append(alert.messageText);
              EXPECT_EQ(alert.informativeText, InformativeTexts.value(alert.messageText));
              EXPECT_EQ(alert.buttonTitles, (QStringList{QStringLiteral("Quit"), QStringLiteral("Cancel")}));
              // A question beyond the script gets NoAnswer, since takeFirst() must not be called
              // on an empty list. It is still recorded in asked.
              return m_answers.isEmpty() ? VLAlert::NoAnswer : m_answers.takeFirst();
          }))
    {
    }
    // Without this, a later alert would call into a destroyed object.
    ~ScriptedAnswers() { VLAlert::setPresenter(std::move(m_previous)); }

    QStringList asked;

private:
    QList<int> m_answers;
    VLAlert::Presenter m_previous;
};

} // namespace

TEST(VLLibraryCloseQuestions, AsksAboutRunningThenScheduledJobs)
{
    const struct
    {
        bool running;
        bool here;
        bool scheduled;
        bool askSetting;
        QList<int> answers;
        QStringList asked;
        bool mayClose;
    } cases[] = {
        {false, false, false, false, {}, {}, true},
        {false, true, true, false, {}, {}, true},
        {false, true, true, true, {0}, {ScheduledQuestion}, true},
        {false, true, true, true, {1}, {ScheduledQuestion}, false},
        // Another computer runs the schedule, or there is nothing scheduled: nothing to abandon here.
        {false, false, true, true, {}, {}, true},
        {false, true, false, true, {}, {}, true},
        {true, false, false, false, {0}, {RunningQuestion}, true},
        {true, false, false, false, {1}, {RunningQuestion}, false},
        {true, true, true, false, {0}, {RunningQuestion}, true},
        {true, true, true, true, {0, 0}, {RunningQuestion, ScheduledQuestion}, true},
        {true, true, true, true, {0, 1}, {RunningQuestion, ScheduledQuestion}, false},
        // "Cancel" at the first question asks nothing more.
        {true, true, true, true, {1}, {RunningQuestion}, false},
        {true, false, true, true, {0}, {RunningQuestion}, true},
    };
    VLUserDefaults &defaults = VLUserDefaults::standardUserDefaults();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.running << c.here << c.scheduled << c.askSetting << " answers "
                                        << c.answers.size());
        // Set for every row, so no row inherits the previous one's value.
        defaults.setObject(c.askSetting, QStringLiteral("VLScheduledPublishAskBeforeQuitting"));
        ScriptedAnswers answers(c.answers);
        EXPECT_EQ(VLLibraryCloseQuestions::mayCloseLibrary({c.running, c.here, c.scheduled}), c.mayClose);
        EXPECT_EQ(answers.asked, c.asked);
    }
    defaults.removeObjectForKey(QStringLiteral("VLScheduledPublishAskBeforeQuitting"));
}

TEST(VLLibraryCloseQuestions, AbsentAskSettingMeansNoQuestion)
{
    VLUserDefaults::standardUserDefaults().removeObjectForKey(
        QStringLiteral("VLScheduledPublishAskBeforeQuitting"));
    ScriptedAnswers answers({});
    EXPECT_TRUE(VLLibraryCloseQuestions::mayCloseLibrary({false, true, true}));
    EXPECT_TRUE(answers.asked.isEmpty());
}
