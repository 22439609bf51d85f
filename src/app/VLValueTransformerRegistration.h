#pragma once

// The named value transformers that windows bind their controls through.
namespace VLValueTransformerRegistration {

// Registers the 24 transformers under their names; start-up calls it once, before any window is made.
void registerValueTransformers();

} // namespace VLValueTransformerRegistration
