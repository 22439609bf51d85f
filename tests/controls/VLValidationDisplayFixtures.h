#pragma once

#include "platform/VLError.h"

#include <memory>

class VLFeed;
class VLFeedItem;

// Feeds and items outside any library, as validation leaves them, for the tests of the warning buttons
// and the error panels.
namespace VLValidationDisplayFixtures {

// A loaded feed that passes every check, with the given number of titled items.
std::shared_ptr<VLFeed> validFeed(int itemCount = 0);
// A validated feed whose channel has an empty title, a webmaster without an e-mail address and an image
// without its address, and ten items of which items 2 and 10 have neither title nor description.
std::shared_ptr<VLFeed> invalidFeed();
// A titled item of its own loaded feed.
std::shared_ptr<VLFeedItem> itemOfNewFeed(const QString &title);

VLError validationError(const QString &description, const QString &failureReason = {});

// Registers the value transformers the controllers look up by name, as the program does at start.
void registerErrorTransformers();

} // namespace VLValidationDisplayFixtures
