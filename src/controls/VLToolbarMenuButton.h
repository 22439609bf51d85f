#pragma once

#include "VLActionButton.h"

// An action button on a toolbar: it never takes the keyboard focus.
class VLToolbarMenuButton : public VLActionButton
{
    Q_OBJECT

public:
    explicit VLToolbarMenuButton(QWidget *parent = nullptr);
};
