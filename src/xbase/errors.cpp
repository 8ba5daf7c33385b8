#include "xbase/codes.h"

namespace xbase {

std::string_view ErrorText(int error) {
  switch (error) {
    case kErrClose:
      return "Closing a file";
    case kErrCreate:
      return "Creating a file";
    case kErrLength:
      return "Setting the length of a file";
    case kErrExists:
      return "The file exists already";
    case kErrOpen:
      return "Opening a file";
    case kErrRead:
      return "Reading a file";
    case kErrRemove:
      return "Removing a file";
    case kErrRename:
      return "Renaming a file";
    case kErrUnlock:
      return "Unlocking";
    case kErrWrite:
      return "Writing a file";
    case kErrNoRoom:
      return "No room left on the disk";
    case kErrData:
      return "File is not a data file";
    case kErrFieldName:
      return "Unrecognised field name";
    case kErrFieldType:
      return "Field type does not fit the operation";
    case kErrRecord:
      return "Invalid record number";
    case kErrMemo:
      return "Memo file is missing or damaged";
    case kErrIndex:
      return "Index file is damaged";
    case kErrTagName:
      return "Tag name not found";
    case kErrExpression:
      return "Expression syntax error";
    case kErrExprType:
      return "Expression operand types do not fit";
    case kErrExprName:
      return "Unrecognised name in expression";
    case kErrRelation:
      return "Relation error";
    case kErrLock:
      return "Locking failed";
    case kErrReadOnly:
      return "The table is open read-only";
    case kErrMemory:
      return "Out of memory";
    case kErrParameter:
      return "Invalid parameter";
    case kErrState:
      return "Operation not allowed in this state";
    default:
      return "Unknown error";
  }
}

}  // namespace xbase
