#pragma once

#include "VLUploadSettingsPanel.h"

// The sheet shown before a one-off upload: its confirming button reads Upload and works only while a server
// is chosen.
class VLFileUploadSettingsPanel : public VLUploadSettingsPanel
{
    Q_OBJECT

public:
    explicit VLFileUploadSettingsPanel(QWidget *parent = nullptr);
};
