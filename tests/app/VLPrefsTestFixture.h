/*
 * Builds the library, the updater and the preferences controller before each test and takes the
 * last two down in reverse order. The accessors reach through the controller to its window,
 * toolbar and current pane, so they are usable only between SetUp and TearDown.
 */
#pragma once

#include "../model/VLLibraryTestFixture.h"

#include "app/VLPrefsController.h"
#include "app/VLPrefsToolbarController.h"
#include "app/VLPrefsViewController.h"
#include "app/VLPrefsWindow.h"
#include "app/VLSoftwareUpdater.h"
#include "app/VLValueTransformerRegistration.h"
#include "controls/VLToolbarItem.h"

#include <QApplication>

#include <memory>

// A library and the preferences window over it, with an update checker of its own.
class VLPrefsTestFixture : public VLLibraryTestFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the library is installed on top of it. The controller comes
        // last, as it is handed a plain pointer to the updater.
        VLLibraryTestFixture::SetUp();
        VLValueTransformerRegistration::registerValueTransformers();
        m_library = installNewLibrary(true);
        m_updater = std::make_unique<VLSoftwareUpdater>();
        m_controller = std::make_unique<VLPrefsController>(m_updater.get());
    }

    void TearDown() override
    {
        // The controller goes before the updater it points to.
        m_controller.reset();
        m_updater.reset();
        VLLibraryTestFixture::TearDown();
    }

    VLPrefsController &controller() { return *m_controller; }
    VLPrefsWindow &window() { return *m_controller->window(); }
    VLPrefsViewController *currentPane() { return m_controller->currentPane(); }
    VLToolbarItem *toolbarItem(const QString &identifier)
    {
        return m_controller->toolbarController()->itemForItemIdentifier(identifier);
    }
    template <typename Widget> Widget *child(const QString &name)
    {
        // Gives null both when no pane is shown and when the pane has no child of that name and
        // type.
        return currentPane() ? currentPane()->findChild<Widget *>(name) : nullptr;
    }

    std::shared_ptr<VLLibrary> m_library;
    std::unique_ptr<VLSoftwareUpdater> m_updater;
    std::unique_ptr<VLPrefsController> m_controller;
};
