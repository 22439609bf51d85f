#include "VLFeedViewController.h"

VLFeedViewController::VLFeedViewController(QWidget *parent) : QWidget(parent) {}
