#pragma once

#include <QString>

// Which link addresses may go into a description that gets published. Addresses from the clipboard and
// from drops come from anywhere; one that runs code in the reader's browser must never become a link.
namespace VLLinkAddressSafety {

// True for http, https, mailto and ftp addresses and for relative ones (no scheme); false for every other
// scheme ("javascript:", "data:", "vbscript:"), however it is spelled or padded.
bool isPublishableLinkAddress(const QString &address);

} // namespace VLLinkAddressSafety
