#include "map/XMapBundleTypes.h"

#include "map/XModelBakeStore.h"

void XMapBundleTypes::Register() { XModelBakeStore::Register(); }
