#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class VLTemplate;

// The templates list of the Templates preferences: which template is selected, whether it may be removed
// (never the Default template), and the question before it is.
class VLTemplatesPrefsArrayController : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Removes the template from the library (and points the feeds that used it at the Default template).
    using TemplateRemover = std::function<void(const std::shared_ptr<VLTemplate> &)>;

    void setWindow(QObject *window) { m_window = window; }
    void setTemplateRemover(TemplateRemover remover) { m_remover = std::move(remover); }
    // A pending edit of the list's name field; none: nothing is pending.
    void setCommitEditing(std::function<bool()> commit) { m_commitEditing = std::move(commit); }
    // Commits the pending edit; true when nothing is pending.
    bool commitEditing() const { return !m_commitEditing || m_commitEditing(); }

    const QList<std::shared_ptr<VLTemplate>> &content() const { return m_content; }
    void setContent(const QList<std::shared_ptr<VLTemplate>> &content) { m_content = content; }
    std::shared_ptr<VLTemplate> selectedObject() const;
    void setSelectionIndex(int index) { m_selectionIndex = index; }

    bool canRemove() const;
    // Asks on the window; "Remove" removes the template selected when the answer comes.
    void remove();

private:
    QList<std::shared_ptr<VLTemplate>> m_content;
    int m_selectionIndex = -1;
    QPointer<QObject> m_window;
    TemplateRemover m_remover;
    std::function<bool()> m_commitEditing;
};
