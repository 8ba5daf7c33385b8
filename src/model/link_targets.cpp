/*
 * Answers no for every folder without looking at it.
 */
#include "model/link_targets.h"

#include "model/virtual_folder.h"

bool AcceptsCopyAnyway(const CVirtualFolder& folder) {
  (void)folder;
  return false;
}
