#include "model/VLLibraryManager.h"

#include <gtest/gtest.h>

TEST(VLLibraryManager, IsOnePerProcess)
{
    EXPECT_EQ(&VLLibraryManager::sharedManager(), &VLLibraryManager::sharedManager());
}
