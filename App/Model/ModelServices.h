#pragma once

#include "DuplicateDetection/DuplicateFinder.h"
#include "Model/Workspace.h"

namespace pelx {

/// What the model receives from the application at construction; tests replace single members.
struct ModelServices {
    /// Window services; without one the folder chooser does nothing.
    Workspace* workspace = nullptr;
    /// The sample hash of the duplicate search.
    DuplicateFinder::Sampler duplicateSampler = DuplicateFinder::sampleHash;
};

} // namespace pelx
