#pragma once

#include <QString>

#include <optional>

class QMimeData;
class VLHTMLTextView;

// What a host of the description view may decide. Every answer has a default, so a host overrides only
// what it handles.
class VLHTMLTextViewDelegate
{
public:
    virtual ~VLHTMLTextViewDelegate() = default;

    // False claims the drop for the delegate, which then performs it in textViewPerformDragOperation.
    virtual bool textViewShouldPerformDragOperation(VLHTMLTextView *textView, const QMimeData *data)
    {
        Q_UNUSED(textView);
        Q_UNUSED(data);
        return true;
    }
    // The result of a drop the delegate claimed; none when it does not perform drops (the view then
    // handles the drop itself).
    virtual std::optional<bool> textViewPerformDragOperation(VLHTMLTextView *textView, const QMimeData *data)
    {
        Q_UNUSED(textView);
        Q_UNUSED(data);
        return std::nullopt;
    }
    // The user chose a local file to upload and link into the text.
    virtual void textViewDidChooseFileToUpload(VLHTMLTextView *textView, const QString &path)
    {
        Q_UNUSED(textView);
        Q_UNUSED(path);
    }
    // Whether the word at the position is checked for spelling; hosts answer no inside tags.
    virtual bool textViewShouldCheckSpellingAt(VLHTMLTextView *textView, qsizetype position)
    {
        Q_UNUSED(textView);
        Q_UNUSED(position);
        return true;
    }
};
