#pragma once

#include <QList>

#include <memory>

class VLTemplate;

// The order in which template lists of the windows show the library's templates: by type, the Default
// template first, then the standard, the saved custom and the feeds' own ones; within a type by name.
namespace VLTemplatesArrayController {

// Names compared as they are (letter case counts).
QList<std::shared_ptr<VLTemplate>> arrangeObjects(QList<std::shared_ptr<VLTemplate>> templates);
// Names compared ignoring letter case, as the template chooser lists them.
QList<std::shared_ptr<VLTemplate>> arrangeObjectsIgnoringCase(QList<std::shared_ptr<VLTemplate>> templates);

} // namespace VLTemplatesArrayController
