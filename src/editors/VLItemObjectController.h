#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLineEdit;
class VLTokenField;
class QUrl;
class QWidget;
class VLEditorDatePicker;
class VLFeedItem;

// Shows the edited item's values in the editor's fields and writes what the user changes back through the
// item's undoable setters: when a field's editing ends, and for all fields at a commit.
class VLItemObjectController : public QObject
{
    Q_OBJECT

public:
    using ContentSource = std::function<std::shared_ptr<VLFeedItem>()>;
    template<typename T>
    using Getter = std::function<T(const VLFeedItem &)>;
    template<typename T>
    using Setter = std::function<void(VLFeedItem &, const T &)>;

    // The item is asked for anew each time, since the editor replaces its copy.
    explicit VLItemObjectController(ContentSource content, QObject *parent = nullptr);

    void bindText(QLineEdit *field, Getter<QString> getter, Setter<QString> setter);
    // Shown readable; typed text becomes an address. Text that makes no valid address is refused.
    void bindURL(QLineEdit *field, Getter<QUrl> getter, Setter<QUrl> setter);
    void bindDate(VLEditorDatePicker *picker, Getter<QDateTime> getter, Setter<QDateTime> setter);
    // Written at once when the user clicks.
    void bindCheckBox(QAbstractButton *checkBox, Getter<bool> getter, Setter<bool> setter);
    // The token titles; written at once when the user adds or removes a token.
    void bindTokens(VLTokenField *tokenField, Getter<QStringList> getter, Setter<QStringList> setter);

    // Every field shows the item's current value.
    void refresh();
    // Writes every field's value; false when a field refuses its value (it then has the focus).
    bool commitEditing();

private:
    struct Binding
    {
        QPointer<QWidget> field;
        std::function<void(const VLFeedItem &)> show;
        // False when the value cannot be written.
        std::function<bool(VLFeedItem &)> commit;
    };
    void addBinding(QWidget *field, Binding binding);
    bool commitBinding(const Binding &binding);
    // The binding added last writes its field's value when the field's editing ends.
    template<typename Field, typename Signal>
    void commitWhenEditingEnds(Field *field, Signal editingFinished)
    {
        connect(field, editingFinished, this, [this, index = m_bindings.size() - 1] { commitBinding(m_bindings.at(index)); });
    }

    ContentSource m_content;
    std::vector<Binding> m_bindings;
};
