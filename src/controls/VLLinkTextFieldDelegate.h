#pragma once

#include <QUrl>

class VLLinkTextField;

// What a link field asks of its delegate. A delegate that supplies URLs gives the field its menu and its
// drag-out; the field never keeps the URL itself.
class VLLinkTextFieldDelegate
{
public:
    virtual ~VLLinkTextFieldDelegate() = default;
    virtual bool suppliesExternalURL() const { return false; }
    // Asked at every use; an empty URL disables the menu and the drag.
    virtual QUrl linkTextFieldExternalURL(VLLinkTextField *) { return QUrl(); }
    virtual void linkTextFieldMouseDidEnter(VLLinkTextField *) {}
    virtual void linkTextFieldMouseDidExit(VLLinkTextField *) {}
};
