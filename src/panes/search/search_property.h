#pragma once
// The search criteria of the Search pane's properties group: one condition on one metadata
// field of the catalog (a field, an operator and one or two values). Seven kinds, chosen by
// the field's value type, decide which operators they offer, how they hold their values,
// keep a range in order and write their query phrase.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "platform/wintypes.h"

class DataManager;
class MetadataField;

// The kind codes.
inline constexpr int kCriterionInt = 0;
inline constexpr int kCriterionDouble = 2;
inline constexpr int kCriterionBool = 3;
inline constexpr int kCriterionDate = 4;
inline constexpr int kCriterionText = 5;
inline constexpr int kCriterionLongText = 6;
inline constexpr int kCriterionList = 8;
inline constexpr int kCriterionMultiList = 9;
inline constexpr int kCriterionRatio = 10;

// The rating field: the criteria of integers treat it apart.
inline constexpr int kRatingGroup = 2;
inline constexpr int kRatingField = 21;

// The strings the criteria show.
inline constexpr UINT kFirstOperatorString = 1224;  // operator n is string 1224 + n
inline constexpr UINT kBeforeString = 1327;
inline constexpr UINT kAfterString = 1328;
inline constexpr UINT kTrueString = 1222;
inline constexpr UINT kFalseString = 1223;
inline constexpr UINT kInvalidRatingString = 1370;
inline constexpr UINT kNotANumberString = 1371;

class CSearchProperty {
 public:
  CSearchProperty(const CSearchProperty&) = delete;
  CSearchProperty& operator=(const CSearchProperty&) = delete;
  virtual ~CSearchProperty() = default;

  // The criterion of the field's value type; null for a type no criterion tests.
  static std::unique_ptr<CSearchProperty> Make(DataManager* hub, int group, MetadataField* field);

  // Writes the criterion into `phrase`: 1 when the phrase is to be used, 0 to drop it.
  virtual int AddToQuery(catalog::CDBQueryPhraseRec* phrase) = 0;
  // Puts the two values of a between-criterion in order.
  virtual void NormalizeRange() {}
  // Whether the criterion can write its phrase as it stands (a ratio whose denominator is
  // still 0 cannot).
  virtual bool CanSearch() const { return true; }

  std::string GetOperatorText() const;
  // The label of any operator this kind offers.
  std::string GetOperatorText(int op) const;
  const std::vector<int>& GetOperators() const { return operators_; }
  int GetOperator() const { return operator_; }
  // False (and nothing changes) for an operator the kind does not offer.
  bool SetOperator(int op);
  int GetKind() const { return kind_; }
  int GetGroup() const { return group_; }
  MetadataField* GetField() const { return field_; }
  DataManager* GetHub() const { return hub_; }
  // The field's 64-bit catalog id; 0 without a field.
  std::int64_t GetFieldId() const;
  bool IsRating() const;

 protected:
  CSearchProperty(DataManager* hub, int group, MetadataField* field, int kind,
                  std::vector<int> operators);
  // The phrase's field name: the decimal catalog id of the field.
  std::string FieldText() const;

  std::vector<int> operators_;
  int operator_ = 0;
  int kind_;
  DataManager* hub_;
  int group_;
  MetadataField* field_;
};

class CIntSearchProperty : public CSearchProperty {
 public:
  CIntSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  void NormalizeRange() override;
  // Checks and stores a typed value (the first or the second); false when refused.
  bool SetValue(const std::string& text, bool upper);
  std::int32_t GetLower() const { return lower_; }
  std::int32_t GetUpper() const { return upper_; }
  void SetBounds(std::int32_t lower, std::int32_t upper) {
    lower_ = lower;
    upper_ = upper;
  }

 private:
  std::int32_t lower_ = 0, upper_ = 0;
};

class CDoubleSearchProperty : public CSearchProperty {
 public:
  CDoubleSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  void NormalizeRange() override;
  bool SetValue(const std::string& text, bool upper);
  double GetLower() const { return lower_; }
  double GetUpper() const { return upper_; }
  void SetBounds(double lower, double upper) {
    lower_ = lower;
    upper_ = upper;
  }
  // "%.0lf" for a whole value, else "%lf".
  static std::string FormatValue(double value);

 private:
  double lower_ = 0, upper_ = 0;
};

class CBooleanSearchProperty : public CSearchProperty {
 public:
  CBooleanSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
};

class CDateSearchProperty : public CSearchProperty {
 public:
  CDateSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  void NormalizeRange() override;
  // "%m/%d/%Y %H:%M:%S".
  static std::string FormatValue(const SYSTEMTIME& time);

  SYSTEMTIME lower{}, upper{};
};

class CStringSearchProperty : public CSearchProperty {
 public:
  CStringSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  // The items of an any-of text: separated by runs of blanks, ";" and ","; an item in
  // double quotes keeps its separators and loses its quotes.
  static std::vector<std::string> SplitAnyOf(const std::string& text);

  std::string text;
};

class CListSearchProperty : public CSearchProperty {
 public:
  CListSearchProperty(DataManager* hub, int group, MetadataField* field, bool multiValued);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  // The lookup list the values are chosen from.
  std::int64_t GetLookupListId() const;

  std::vector<std::int64_t> ids;
};

class CRationalSearchProperty : public CSearchProperty {
 public:
  struct Ratio {
    std::int32_t numerator = 0;
    std::int32_t denominator = 0;
  };
  CRationalSearchProperty(DataManager* hub, int group, MetadataField* field);
  int AddToQuery(catalog::CDBQueryPhraseRec* phrase) override;
  void NormalizeRange() override;
  bool CanSearch() const override;
  // {0, 0} while the bound's denominator is 0.
  Ratio GetBound(bool upper) const;
  // A denominator of 0 leaves the bound as it was.
  void SetBound(std::int32_t numerator, std::int32_t denominator, bool upper);

 private:
  Ratio lower_, upper_;
};
