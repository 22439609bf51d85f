/*
 * Builds the widgets of the New Feed sheet once and carries values between them and the panel.
 * buildWindow makes the template chooser, the error controller, the frame for the steps and the
 * buttons, while makeSections puts the form sections into a disclosure view. Typing goes from a
 * field through its signal to a panel setter or a settings object, and showFieldValues brings the
 * values back. The selected template decides which sections appear, through the data source
 * methods at the end. Title, link and description each have two fields, one in the standard and
 * one in the podcast section, both shown from one member.
 */
#include "VLNewFeedPanel.h"

#include "VLNewFeedSteps.h"

#include "controls/VLAutoCompleteField.h"
#include "controls/VLDisclosureItemView.h"
#include "controls/VLDisclosureView.h"
#include "controls/VLErrorButton.h"
#include "controls/VLNewFeedPanelErrorController.h"
#include "controls/VLUploadImageView.h"
#include "editors/VLChooseTemplateController.h"
#include "feedxml/VLSparkleSettings.h"
#include "feedxml/VLiTunesChannelAttributes.h"
#include "feedxml/VLiTunesOwner.h"
#include "publishing/VLImageUpload.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pixels: both the starting width of a section and the least width of the scroll area around them,
// so an opened section is not cut off at the side.
constexpr int SectionWidth = 600;
constexpr int ArtworkSize = 96;

// The field and its warning button on one form row.
QWidget *rowWithButton(QWidget *field, QWidget *button)
{
    // Made without a parent: the form layout that receives the row adopts it, and the row's own
    // layout adopts the field and the button.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field, 1);
    // Top alignment keeps the button level with the first line of a tall field such as a
    // description.
    layout->addWidget(button, 0, Qt::AlignTop);
    return row;
}

// Tab moves to the next field instead of typing a tab character, as it does in the single-line
// fields of the same form.
QPlainTextEdit *descriptionField(QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setTabChangesFocus(true);
    field->setFixedHeight(60);
    return field;
}

// QLineEdit::setText does not emit textEdited, so text written here does not come back through the
// setters connected to that signal.
void showText(QLineEdit *field, const QString &text)
{
    // A field being typed in keeps its cursor.
    if (field->text() != text)
        field->setText(text);
}

// Unlike the line edit version, setPlainText does emit textChanged, which the description fields
// report as an edit. The comparison stops a refresh with the same text from doing that, and keeps
// the cursor and undo history.
void showText(QPlainTextEdit *field, const QString &text)
{
    if (field->toPlainText() != text)
        field->setPlainText(text);
}

// Blank text becomes an empty QUrl, which a check with isEmpty() recognises as nothing entered. No
// scheme is added: "example.com/a.png" stays a relative URL with an empty scheme.
QUrl urlFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QUrl() : QUrl(trimmed);
}

} // namespace

// The order matters. The error controller and the disclosure view must exist before makeSections,
// because addErrorButton registers with the first and addSection uses the second as parent.
// updateButtons comes last, since it writes to the label and the three buttons made here.
void VLNewFeedPanel::buildWindow()
{
    m_chooser = new VLChooseTemplateController(this);
    m_chooser->setDelegate(this);
    connect(m_chooser, &VLChooseTemplateController::selectedTemplateChanged, this,
            [this] { setSelectedTemplate(m_chooser->selectedTemplate()); });
    m_errorController = new VLNewFeedPanelErrorController(this);
    // The controller gets a function rather than a list, so each call returns the errors held at
    // that moment.
    m_errorController->setContent([this] { return m_errors; });

    auto *layout = new QVBoxLayout(this);
    m_instructionLabel = new QLabel(this);
    m_instructionLabel->setObjectName(QStringLiteral("instructionText"));
    layout->addWidget(m_instructionLabel);

    auto *clipBox = new QFrame(this);
    clipBox->setFrameShape(QFrame::StyledPanel);
    m_clipView = clipBox;
    m_clipLayout = new QVBoxLayout(clipBox);
    m_clipLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(clipBox, 1);

    m_disclosureView = new VLDisclosureView;
    m_disclosureView->setLighterColor(palette().color(QPalette::Base));
    // A child of the clip box, but not added to m_clipLayout here, so it stays hidden and takes no
    // room in the layout until it is placed there.
    auto *scrollArea = new QScrollArea(m_clipView);
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The disclosure view follows the width of the viewport, which it has to do because the
    // horizontal scroll bar is switched off.
    scrollArea->setWidgetResizable(true);
    // setWidget makes the scroll area the owner of the disclosure view, which was created without
    // a parent.
    scrollArea->setWidget(m_disclosureView);
    scrollArea->setMinimumWidth(SectionWidth);
    scrollArea->hide();
    m_informationView = scrollArea;
    makeSections();
    // Set after makeSections so that m_sections is already full when the view asks for its items.
    m_disclosureView->setDataSource(this);

    auto *buttons = new QHBoxLayout;
    auto *help = new QPushButton(tr("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, this, &VLNewFeedPanel::showNewFeedHelp);
    buttons->addWidget(help);

    m_importButton = new QToolButton(this);
    m_importButton->setObjectName(QStringLiteral("importButton"));
    m_importButton->setText(tr("Import an Existing Feed"));
    // The button has no action of its own; a press opens the menu at once.
    m_importButton->setPopupMode(QToolButton::InstantPopup);
    auto *importMenu = new QMenu(m_importButton);
    importMenu->addAction(tr("Import File..."), this, &VLNewFeedPanel::importFile)
        ->setObjectName(QStringLiteral("importFile"));
    importMenu->addAction(tr("Download Feed..."), this, &VLNewFeedPanel::importURL)
        ->setObjectName(QStringLiteral("importURL"));
    m_importButton->setMenu(importMenu);
    buttons->addWidget(m_importButton);
    buttons->addStretch(1);

    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancelButton, &QPushButton::clicked, this, &VLNewFeedPanel::cancel);
    // Previous and Next get no title here because updateButtons sets it for the current step.
    m_prevButton = new QPushButton(this);
    m_prevButton->setObjectName(QStringLiteral("prevButton"));
    connect(m_prevButton, &QPushButton::clicked, this, &VLNewFeedPanel::previous);
    m_nextButton = new QPushButton(this);
    m_nextButton->setObjectName(QStringLiteral("nextButton"));
    m_nextButton->setDefault(true);
    connect(m_nextButton, &QPushButton::clicked, this, &VLNewFeedPanel::next);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_prevButton);
    buttons->addWidget(m_nextButton);
    layout->addLayout(buttons);
    updateButtons();
}

// Brings the buttons and the instruction text into line with m_currentStep and
// m_shouldQuitOnClose. It reads both and changes neither, so it has to run again after either one
// changes.
void VLNewFeedPanel::updateButtons()
{
    m_nextButton->setText(nextButtonTitle());
    m_prevButton->setText(prevButtonTitle());
    // Disabled in one case only, the template step of the normal form: canGoBack(0, false) is
    // false, while canGoBack(0, true) is true because the button then quits.
    m_prevButton->setEnabled(VLNewFeedSteps::canGoBack(m_currentStep, m_shouldQuitOnClose));
    // The first-run form ends with a feed, an import or Quit.
    m_cancelButton->setVisible(!m_shouldQuitOnClose);
    m_instructionLabel->setText(instructionText());
}

// Every section is built, whatever the template, so changing the template later only changes which
// ones are listed. The order here is that of m_sections; the order on screen comes from
// visibleSectionIdentifiers.
void VLNewFeedPanel::makeSections()
{
    addSection(VLNewFeedSteps::StandardFeedItem, tr("Feed Overview"), makeStandardDetail());
    addSection(VLNewFeedSteps::iTunesRequiredItem, tr("Apple Podcasts Listing"), makeiTunesRequiredDetail());
    addSection(VLNewFeedSteps::iTunesOwnerItem, tr("Owner"), makeOwnerDetail());
    addSection(VLNewFeedSteps::SparkleSettingsItem, tr("Sparkle Settings"), makeSparkleDetail());
    addSection(VLNewFeedSteps::FilenameItem, tr("File Name"), makeFilenameDetail());
}

// The detail must already have its layout, with all rows and error buttons in place, because its
// height is measured here. The identifier is what visibleItemViewsForDisclosureView matches, so it
// must be one of the VLNewFeedSteps names.
VLDisclosureItemView *VLNewFeedPanel::addSection(const QString &identifier, const QString &title, QWidget *detail)
{
    auto *section = new VLDisclosureItemView(m_disclosureView);
    section->resize(SectionWidth, 100);
    section->setTitle(title);
    section->setIdentifier(identifier);
    // The size hint becomes a minimum, so the form's rows are not squeezed when the section is
    // given less room.
    detail->setMinimumHeight(detail->layout()->sizeHint().height());
    section->setDetailView(detail);
    section->setDelegate(this);
    m_sections.append(section);
    return section;
}

// Swaps a field already in the form for a row holding the field and a warning button. Call it
// after addRow for that field, and only on a detail whose layout is a QFormLayout, as the cast is
// unchecked. outletName serves both as object name and as the key under which the error controller
// knows the button.
void VLNewFeedPanel::addErrorButton(QWidget *detail, const QString &outletName, QWidget *besideField)
{
    auto *button = new VLErrorButton(detail);
    button->setObjectName(outletName);
    m_errorController->setButton(outletName, button);
    auto *form = static_cast<QFormLayout *>(detail->layout());
    int row = -1;
    QFormLayout::ItemRole role;
    // The position has to be read before the field is removed; for a widget that is not in the
    // form, row would stay -1.
    form->getWidgetPosition(besideField, &row, &role);
    // A form cell holds one item, so the field must leave before the combined row can take its
    // place. The form row and its label remain, and the label still has the field as its buddy.
    form->removeWidget(besideField);
    form->setWidget(row, QFormLayout::FieldRole, rowWithButton(besideField, button));
}

// The rows are added first and the error buttons afterwards, since addErrorButton looks up each
// field's place in the form.
QWidget *VLNewFeedPanel::makeStandardDetail()
{
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    m_standardTitleField = new QLineEdit(detail);
    m_standardTitleField->setObjectName(QStringLiteral("standardTitleField"));
    m_standardLinkField = new QLineEdit(detail);
    m_standardLinkField->setObjectName(QStringLiteral("standardLinkField"));
    m_standardDescriptionField = descriptionField(detail);
    m_standardDescriptionField->setObjectName(QStringLiteral("standardDescriptionField"));
    form->addRow(tr("Title:"), m_standardTitleField);
    form->addRow(tr("Web Site:"), m_standardLinkField);
    form->addRow(tr("Description:"), m_standardDescriptionField);
    addErrorButton(detail, QStringLiteral("standardTitleButton"), m_standardTitleField);
    addErrorButton(detail, QStringLiteral("standardLinkButton"), m_standardLinkField);
    addErrorButton(detail, QStringLiteral("standardDescriptionButton"), m_standardDescriptionField);

    // textEdited reports only the user's typing, so showFieldValues can fill the field without
    // calling setTitle.
    connect(m_standardTitleField, &QLineEdit::textEdited, this, &VLNewFeedPanel::setTitle);
    connect(m_standardLinkField, &QLineEdit::textEdited, this,
            [this](const QString &text) { setLink(urlFromText(text)); });
    // QPlainTextEdit has no signal for user edits alone, so this also runs when showText replaces
    // the text; it then passes on the value that was just shown.
    connect(m_standardDescriptionField, &QPlainTextEdit::textChanged, this,
            [this] { setDescriptionText(m_standardDescriptionField->toPlainText()); });
    return detail;
}

// The podcast counterpart of the standard section, with author, artwork and category added. Its
// title, link and description call the same setters as the standard fields, so what was typed in
// one section is kept when the template changes to the other.
QWidget *VLNewFeedPanel::makeiTunesRequiredDetail()
{
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    m_iTunesTitleField = new QLineEdit(detail);
    m_iTunesTitleField->setObjectName(QStringLiteral("iTunesTitleField"));
    m_iTunesLinkField = new QLineEdit(detail);
    m_iTunesLinkField->setObjectName(QStringLiteral("iTunesLinkField"));
    m_iTunesDescriptionField = descriptionField(detail);
    m_iTunesDescriptionField->setObjectName(QStringLiteral("iTunesDescriptionField"));
    m_authorField = new VLAutoCompleteField(detail);
    m_authorField->setObjectName(QStringLiteral("authorField"));
    m_authorField->setAutoCompleteKey(QStringLiteral("iTunesAttributes.author"));
    m_authorField->setCompletionDelegate(this);

    auto *artwork = new QWidget(detail);
    auto *artworkLayout = new QGridLayout(artwork);
    artworkLayout->setContentsMargins(0, 0, 0, 0);
    m_artworkView = new VLUploadImageView(artwork);
    m_artworkView->setObjectName(QStringLiteral("artworkView"));
    m_artworkView->setFixedSize(ArtworkSize, ArtworkSize);
    m_artworkView->setDelegate(this);
    m_artworkView->setEnabledMessage(tr("No Artwork"));
    m_artworkMenu = new QMenu(m_artworkView);
    m_artworkMenu->addAction(tr("Choose Image..."), this, &VLNewFeedPanel::chooseImage)
        ->setObjectName(QStringLiteral("chooseImage"));
    m_artworkMenu->addAction(tr("Image URL..."), this, &VLNewFeedPanel::openImageURL)
        ->setObjectName(QStringLiteral("openImageURL"));
    // The well fades the picture and reports the removal.
    m_artworkMenu->addAction(tr("Remove Image"), m_artworkView, &VLUploadImageView::deleteImage)
        ->setObjectName(QStringLiteral("removeImage"));
    // Choosing a file and entering a URL can carry a check mark; Remove Image is a plain command
    // and cannot.
    for (QAction *action : m_artworkMenu->actions())
        action->setCheckable(action->objectName() != QLatin1String("removeImage"));
    // The menu is brought up to date just before each showing, so nothing has to refresh it when
    // the artwork changes.
    connect(m_artworkMenu, &QMenu::aboutToShow, this, [this] { menuNeedsUpdate(m_artworkMenu); });
    m_artworkView->setMenu(m_artworkMenu);
    m_imageURLField = new VLAutoCompleteField(artwork);
    m_imageURLField->setObjectName(QStringLiteral("imageURLField"));
    m_imageURLField->setAutoCompleteKey(QStringLiteral("iTunesAttributes.imageURL"));
    m_imageURLField->setCompletionDelegate(this);
    m_imageURLField->setPlaceholderText(tr("https://example.com/artwork.png"));
    m_imageSizeModePopup = new QComboBox(artwork);
    m_imageSizeModePopup->setObjectName(QStringLiteral("imageSizeModePopup"));
    // The mode is kept as item data and looked up by value, so the entries can be reordered or
    // translated without changing what m_imageSizeMode means.
    m_imageSizeModePopup->addItem(tr("Crop to Fit"), int(VLImageUpload::CroppedToFit));
    m_imageSizeModePopup->addItem(tr("Scale to Fit"), int(VLImageUpload::ScaledToFit));
    // The image well spans both rows, with the URL field beside its top half and the size mode
    // beneath that.
    artworkLayout->addWidget(m_artworkView, 0, 0, 2, 1);
    artworkLayout->addWidget(m_imageURLField, 0, 1);
    artworkLayout->addWidget(m_imageSizeModePopup, 1, 1, Qt::AlignLeft);

    // No categories are added here. The activated handler below expects each item's data to hold
    // the string that chooseCategory takes.
    m_categoryPopup = new QComboBox(detail);
    m_categoryPopup->setObjectName(QStringLiteral("categoryPopup"));

    form->addRow(tr("Title:"), m_iTunesTitleField);
    form->addRow(tr("Web Site:"), m_iTunesLinkField);
    form->addRow(tr("Description:"), m_iTunesDescriptionField);
    form->addRow(tr("Author:"), m_authorField);
    form->addRow(tr("Artwork:"), artwork);
    form->addRow(tr("Category:"), m_categoryPopup);
    addErrorButton(detail, QStringLiteral("iTunesTitleButton"), m_iTunesTitleField);
    addErrorButton(detail, QStringLiteral("iTunesLinkButton"), m_iTunesLinkField);
    addErrorButton(detail, QStringLiteral("iTunesDescriptionButton"), m_iTunesDescriptionField);
    // The whole artwork widget is passed, not the URL field, because the artwork widget is what
    // occupies the form cell.
    addErrorButton(detail, QStringLiteral("iTunesArtworkButton"), artwork);
    addErrorButton(detail, QStringLiteral("iTunesCategoriesButton"), m_categoryPopup);

    connect(m_iTunesTitleField, &QLineEdit::textEdited, this, &VLNewFeedPanel::setTitle);
    connect(m_iTunesLinkField, &QLineEdit::textEdited, this,
            [this](const QString &text) { setLink(urlFromText(text)); });
    connect(m_iTunesDescriptionField, &QPlainTextEdit::textChanged, this,
            [this] { setDescriptionText(m_iTunesDescriptionField->toPlainText()); });
    // m_iTunesAttributes is looked up at each edit, so a replaced object is picked up without
    // reconnecting. It must be set by the time the field can be typed in.
    connect(m_authorField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_iTunesAttributes->setAuthor(text); });
    connect(m_imageURLField, &QLineEdit::editingFinished, this, [this] {
        // Leaving the field untouched chooses nothing.
        if (!m_imageURLField->isModified())
            return;
        // Return and then leaving the field each emit editingFinished. Clearing the flag makes one
        // edit choose an image once, and a cleared field is passed on as an empty URL.
        m_imageURLField->setModified(false);
        uploadImageViewDidChooseURL(urlFromText(m_imageURLField->text()));
    });
    // activated fires only when the user picks an item, so the setCurrentIndex call in
    // showFieldValues does not come back here.
    connect(m_imageSizeModePopup, &QComboBox::activated, this,
            [this] { m_imageSizeMode = m_imageSizeModePopup->currentData().toInt(); });
    connect(m_categoryPopup, &QComboBox::activated, this,
            [this](int index) { chooseCategory(m_categoryPopup->itemData(index).toString()); });
    return detail;
}

QWidget *VLNewFeedPanel::makeOwnerDetail()
{
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    m_ownerNameField = new VLAutoCompleteField(detail);
    m_ownerNameField->setObjectName(QStringLiteral("ownerNameField"));
    m_ownerNameField->setAutoCompleteKey(QStringLiteral("iTunesAttributes.owner.name"));
    m_ownerNameField->setCompletionDelegate(this);
    m_ownerEmailField = new VLAutoCompleteField(detail);
    m_ownerEmailField->setObjectName(QStringLiteral("ownerEmailField"));
    m_ownerEmailField->setAutoCompleteKey(QStringLiteral("iTunesAttributes.owner.email"));
    m_ownerEmailField->setCompletionDelegate(this);
    form->addRow(tr("Name:"), m_ownerNameField);
    form->addRow(tr("Email:"), m_ownerEmailField);
    addErrorButton(detail, QStringLiteral("iTunesOwnerNameButton"), m_ownerNameField);
    addErrorButton(detail, QStringLiteral("iTunesOwnerEmailButton"), m_ownerEmailField);
    connect(m_ownerNameField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_iTunesAttributes->owner()->setName(text); });
    // Spaces around the address are dropped before it is stored, so an entry of spaces alone is
    // stored as empty. The name is stored as typed.
    connect(m_ownerEmailField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_iTunesAttributes->owner()->setEmail(text.trimmed()); });
    return detail;
}

QWidget *VLNewFeedPanel::makeSparkleDetail()
{
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    m_frameworkVersionPopup = new QComboBox(detail);
    m_frameworkVersionPopup->setObjectName(QStringLiteral("frameworkVersionPopup"));
    // The number is stored as item data, which is what showFieldValues searches for and what the
    // activated handler passes on.
    for (int version : {1, 2, 3})
        m_frameworkVersionPopup->addItem(tr("Version %1").arg(version), version);
    m_edDSACheckBox = new QCheckBox(tr("Sign updates automatically with EdDSA"), detail);
    m_edDSACheckBox->setObjectName(QStringLiteral("edDSACheckBox"));
    m_dsaCheckBox = new QCheckBox(tr("Sign updates automatically with DSA"), detail);
    m_dsaCheckBox->setObjectName(QStringLiteral("dsaCheckBox"));
    m_dsaKeyField = new QLineEdit(detail);
    m_dsaKeyField->setObjectName(QStringLiteral("dsaKeyField"));
    auto *chooseKey = new QPushButton(tr("Choose..."), detail);
    chooseKey->setObjectName(QStringLiteral("choosePrivateDSASignatureFile"));
    // The path field and its Choose button share one widget, so the form and addErrorButton can
    // treat them as a single field.
    auto *keyRow = new QWidget(detail);
    auto *keyLayout = new QHBoxLayout(keyRow);
    keyLayout->setContentsMargins(0, 0, 0, 0);
    keyLayout->addWidget(m_dsaKeyField, 1);
    keyLayout->addWidget(chooseKey);
    form->addRow(tr("Sparkle:"), m_frameworkVersionPopup);
    // An empty label keeps the check boxes in the field column, in line with the popup above.
    form->addRow(QString(), m_edDSACheckBox);
    form->addRow(QString(), m_dsaCheckBox);
    form->addRow(tr("Private DSA Key:"), keyRow);
    addErrorButton(detail, QStringLiteral("sparklePrivateDSAFileButton"), keyRow);

    connect(m_frameworkVersionPopup, &QComboBox::activated, this,
            [this] { chooseSparkleFrameworkVersion(m_frameworkVersionPopup->currentData().toInt()); });
    // toggled also fires when showFieldValues changes the box, and then writes back the value just
    // read from the settings.
    connect(m_edDSACheckBox, &QCheckBox::toggled, this,
            [this](bool on) { m_sparkleSettings->setAutomaticallyGenerateEdDSASignatures(on); });
    connect(m_dsaCheckBox, &QCheckBox::toggled, this,
            [this](bool on) { m_sparkleSettings->setAutomaticallyGenerateDSASignatures(on); });
    connect(m_dsaKeyField, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_sparkleSettings->setPrivateDSAKeyFilePath(text); });
    connect(chooseKey, &QPushButton::clicked, this, &VLNewFeedPanel::choosePrivateDSASignatureFile);
    return detail;
}

QWidget *VLNewFeedPanel::makeFilenameDetail()
{
    auto *detail = new QWidget;
    auto *form = new QFormLayout(detail);
    m_filenameField = new QLineEdit(detail);
    m_filenameField->setObjectName(QStringLiteral("filenameField"));
    m_locationPopup = new QComboBox(detail);
    m_locationPopup->setObjectName(QStringLiteral("locationPopup"));
    form->addRow(tr("File Name:"), m_filenameField);
    form->addRow(tr("Location:"), m_locationPopup);
    addErrorButton(detail, QStringLiteral("filenameButton"), m_filenameField);
    connect(m_filenameField, &QLineEdit::textEdited, this, &VLNewFeedPanel::setFilename);
    // showFieldValues leaves this field alone while it has the focus, so m_filename, which may
    // differ from what was typed, is shown once editing ends.
    connect(m_filenameField, &QLineEdit::editingFinished, this, [this] { showText(m_filenameField, m_filename); });
    // Needs m_locationPopup, so it comes after the popup is created.
    updateLocationPopup();
    return detail;
}

// Copies the panel's values into the fields of all sections, including those not listed for the
// present template, so a section is up to date when it appears.
void VLNewFeedPanel::showFieldValues()
{
    for (QLineEdit *field : {m_standardTitleField, m_iTunesTitleField})
        showText(field, m_title);
    for (QLineEdit *field : {m_standardLinkField, m_iTunesLinkField})
        showText(field, m_link.toString());
    for (QPlainTextEdit *field : {m_standardDescriptionField, m_iTunesDescriptionField})
        showText(field, m_descriptionText);
    // Rewriting the name while it is being typed would move the cursor and fight the user; the
    // editingFinished handler catches up later.
    if (!m_filenameField->hasFocus())
        showText(m_filenameField, m_filename);
    // The podcast attributes and the Sparkle settings may each be absent, and their fields then
    // keep what they show.
    if (m_iTunesAttributes) {
        showText(m_authorField, m_iTunesAttributes->author());
        showText(m_ownerNameField, m_iTunesAttributes->owner()->name());
        showText(m_ownerEmailField, m_iTunesAttributes->owner()->email());
    }
    if (m_sparkleSettings) {
        // findData gives -1 for a version not in the popup, which leaves no item selected.
        m_frameworkVersionPopup->setCurrentIndex(
            m_frameworkVersionPopup->findData(int(m_sparkleSettings->frameworkVersion())));
        m_edDSACheckBox->setChecked(m_sparkleSettings->automaticallyGenerateEdDSASignatures());
        m_dsaCheckBox->setChecked(m_sparkleSettings->automaticallyGenerateDSASignatures());
        showText(m_dsaKeyField, m_sparkleSettings->privateDSAKeyFilePath());
    }
    m_imageSizeModePopup->setCurrentIndex(m_imageSizeModePopup->findData(m_imageSizeMode));
}

// The outer loop runs over the identifiers, so the result follows their order and not that of
// m_sections. A template with both extensions gives the podcast listing, owner, Sparkle settings
// and file name. With no template, get() passes null and the result is the feed overview and file
// name.
QList<VLDisclosureItemView *> VLNewFeedPanel::visibleItemViewsForDisclosureView(VLDisclosureView *)
{
    const QStringList identifiers = VLNewFeedSteps::visibleSectionIdentifiers(m_selectedTemplate.get());
    QList<VLDisclosureItemView *> visible;
    for (const QString &identifier : identifiers) {
        for (VLDisclosureItemView *section : std::as_const(m_sections)) {
            if (section->identifier() == identifier)
                visible.append(section);
        }
    }
    return visible;
}

// Includes the sections the present template does not show, in the order makeSections added them.
QList<VLDisclosureItemView *> VLNewFeedPanel::allItemViewsForDisclosureView(VLDisclosureView *) const
{
    return m_sections;
}
