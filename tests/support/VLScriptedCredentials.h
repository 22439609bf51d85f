#pragma once

#include "platform/VLCredentialsRequest.h"

#include <QList>
#include <QString>

// While it lives, log-in requests are answered by script: Continue with the given user name, password and
// save choice (or Cancel), and kept for inspection. Answers are taken in turn; the last one repeats.
class VLScriptedCredentials
{
public:
    struct Answer
    {
        int button = VLCredentialsRequest::Continue;
        QString userName;
        QString password;
        bool save = false;
    };

    explicit VLScriptedCredentials(QList<Answer> answers = {})
        : answers(std::move(answers)), m_previous(VLCredentialsRequest::setPresenter([this](VLCredentialsRequest &request) {
              requests.append(request);
              if (this->answers.isEmpty())
                  return int(VLCredentialsRequest::Cancel);
              const Answer answer = this->answers.size() > 1 ? this->answers.takeFirst() : this->answers.first();
              request.userName = answer.userName;
              request.password = answer.password;
              request.saveInKeychain = answer.save;
              return answer.button;
          }))
    {
    }
    ~VLScriptedCredentials() { VLCredentialsRequest::setPresenter(m_previous); }
    VLScriptedCredentials(const VLScriptedCredentials &) = delete;
    VLScriptedCredentials &operator=(const VLScriptedCredentials &) = delete;

    QList<Answer> answers;
    QList<VLCredentialsRequest> requests;

private:
    VLCredentialsRequest::Presenter m_previous;
};
