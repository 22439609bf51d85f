#include "VLSettingsViewController.h"

VLSettingsViewController::VLSettingsViewController(QWidget *parent) : QWidget(parent) {}
