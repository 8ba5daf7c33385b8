#pragma once
// The catalog's eleven service objects (made for a connected core in service_objects.cpp).
#include "catalog/services/asset_interface.h"
#include "catalog/services/category_interface.h"
#include "catalog/services/field_set_interface.h"
#include "catalog/services/file_type_interface.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/lookup_list_interface.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/services/photo_share_interface.h"
#include "catalog/services/query_interface.h"
#include "catalog/services/sync_device_interface.h"
#include "catalog/services/thumbnail_interface.h"
