/*
 * Builds the size-class text for the timer of a list read and holds the frame steps that need no
 * template, which the service classes reach through the base class.
 */
#include "catalog/services/interface_base.h"

#include <cstdio>
#include <cstring>

namespace catalog {

std::string SizeClassText(const char* method, std::int32_t count) {
  static constexpr struct {
    std::int32_t bound;
    const char* text;
  } kClasses[] = {{10, "<=10"},     {100, "<=100"},   {500, "<=500"},   {750, "<=750"},
                  {1000, "<=1000"}, {2000, "<=2000"}, {3000, "<=3000"}, {4000, "<=4000"}};
  const char* name = method ? method : "";
  const char* sizeText = nullptr;
  if (count == 1) {
    sizeText = "==1";
  } else {
    // The bounds rise, so the first that fits is the tightest: 600 passes 500 and stops at 750.
    for (const auto& c : kClasses) {
      if (count <= c.bound) {
        sizeText = c.text;
        break;
      }
    }
  }
  // Declared outside the branch because `sizeText` may point into it until the return. Sixteen
  // bytes hold any 32-bit number with sign and terminator.
  char number[16];
  if (!sizeText) {
    std::snprintf(number, sizeof number, "%d", count);
    sizeText = number;
  }
  return std::string(name) + "(" + sizeText + ")";
}

int CDBInterfaceBase::FinishResult(CDBConnectionCore* /*core*/, int code, const char* /*method*/,
                                   std::initializer_list<int> /*ordinary*/) {
  return code;
}

const char* CDBInterfaceBase::MethodName(const char* text) {
  const char* colon = std::strrchr(text, ':');
  return colon ? colon + 1 : text;
}

// Without a core the answer is kDbOk; GetTable then yields kDbNoTable, because GetCatalog returns
// null.
int CDBInterfaceBase::CheckWritable() const {
  return core_ && core_->GetType() == kConnReadOnly ? kDbReadOnly : kDbOk;
}

CDBCatalog* CDBInterfaceBase::GetCatalog() const {
  return core_ ? core_->GetCatalog() : nullptr;
}

}  // namespace catalog
