#pragma once

#include <QString>

#include <functional>
#include <optional>

// Offers to subscribe to the program's news by e-mail, at the address in "VLNewsSubscribeURL" (https:,
// empty by default: then no panel is ever shown). Main thread only.
class VLNewsPanel
{
public:
    static const QString NewsURLKey; // "VLNewsSubscribeURL"
    // The product codes whose first run has been seen.
    static const QString FirstRunProductCodesKey; // "VLNewsFirstRunProductCodes"

    // Shows the panel only the first time it is asked for this product code; the first run is recorded
    // whether or not a panel could be shown.
    static void showSubscribePanelIfFirstRunForProductCode(const QString &productCode);
    // Shows the panel when an address is set; "Subscribe" posts the e-mail address there (the outcome
    // arrives later: logged, and a failure also shown).
    static void showSubscribePanelForProductCode(const QString &productCode);

    // Who shows the panel: answers the e-mail address for "Subscribe", nothing for "Not Now". The program
    // uses a dialog; tests script the answer. Answers the presenter installed before.
    using Presenter = std::function<std::optional<QString>(const QString &productCode)>;
    static Presenter setPresenter(Presenter presenter);

    // Something before and after one "@", without blanks: a typing mistake is caught before the request.
    static bool isPlausibleEmailAddress(const QString &address);
};
