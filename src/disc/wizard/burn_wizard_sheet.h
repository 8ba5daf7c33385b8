#pragma once
// CBurnWizardSheet: the Create Disc wizard. It owns its seven pages, the recording wrapper,
// the disc's content tree and three kinds of worker (build, image, clean-up); the pages
// gather the choices, the sheet turns them into a content tree, an image file "Image.iso" in
// its private staging folder and a recorded disc, and then adds the disc as a photo disc and
// removes the source files when asked to.
//
// The sheet runs modally on the user-interface thread. The build worker fills the tree while
// the media page shows; the image worker starts the image build once the progress page
// shows; the clean-up worker empties the staging folder when the wizard finishes or is
// cancelled. Each worker is registered in the sheet's quit-token store and counted; the
// destructor tells them to quit and waits until none is left. The user-interface thread does
// not touch the tree or the staging files while a worker runs.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/wizard_sheet.h"
#include "disc/recording/burner_wrapper.h"
#include "disc/recording/disc_content_node.h"
#include "disc/wizard/burn_pages.h"
#include "foundation/containers/interlocked.h"
#include "foundation/threads/thread_store.h"
#include "model/item_fwd.h"

class CCategoryTree;
class CDirEntry;
class CCategoryTreeNode;
class DataManager;
class IBrowser;

namespace disc {

class CConversionFolder;
class CTranscodingProgressDlg;
enum class MediaConversion;

class CBurnWizardSheet : public batch::CWizardSheet {
 public:
  // What a node of the content tree stands for.
  enum NodeKind : int {
    kNodeFiles = 1,    // the user's files and folders (also "Data" and category folders)
    kNodeAlbum = 2,    // the HTML album and the autorun files
    kNodeCatalog = 3,  // the "Catalog" folder
    kNodeMpv = 4,
    kNodeHighMat = 5,
  };
  // Why a build failed (the media page says it).
  enum BuildError : int {
    kBuildOk = 0,
    kBuildFailed = 1,
    kBuildFileNotFound = 2,  // the path is kept for these four
    kBuildPathNotFound = 3,
    kBuildNotReady = 4,
    kBuildStopped = 5,
    kBuildNoItems = 6,
    kBuildInvalidName = 7,  // also: an item is a file-system root
  };
  // Bits of "CreateDiscDiscOptions".
  static constexpr DWORD kOptionCatalog = 0x01;
  static constexpr DWORD kOptionAlbum = 0x02;
  static constexpr DWORD kOptionStructure = 0x04;
  static constexpr DWORD kOptionMpv = 0x08;
  static constexpr DWORD kOptionHighMat = 0x10;
  static constexpr DWORD kOptionDataDisc = 0x20;
  static constexpr DWORD kOptionPhotoDisc = 0x40;
  static constexpr DWORD kOptionRemoveSources = 0x80;
  static constexpr DWORD kDefaultDiscOptions = 37;
  // The layouts a disc may carry beside the user's files.
  enum class Layout { kCatalog, kAlbum, kMpv, kHighMat };
  // Whether the program can build the layout; one it cannot build is never offered.
  static bool OffersLayout(Layout layout);

  // The staging folder's name below the staging location, and the image's in it.
  static constexpr const char* kStagingFolderName = "Create Disc";
  static constexpr const char* kImageFileName = "Image.iso";
  // The longest name an entry of the disc may have, in UTF-16 code units: Joliet's limit,
  // which Windows readers see (Rock Ridge would take longer ones).
  static constexpr std::size_t kMaxDiscNameUnits = 64;

  // One node of the content tree. A node owns the nodes it made (its `owned` list); its
  // `children` are in order and are its own nodes, except in the flat root, whose children
  // point into the structured tree.
  class CNode : public IDiscContentNode {
   public:
    CNode() = default;
    CNode(int kind, std::string name, bool folder, DirEntryRefCountPtr item = {});
    ~CNode() override;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    int kind = 0;
    int flags = 0;  // 1: the album could not use the node's picture
    std::string displayName;
    std::string sourceName;
    int reserved = 0;
    int isFolder = 0;
    DirEntryRefCountPtr item;
    DirEntryRefCountPtr reducedImage;
    DirEntryRefCountPtr thumbnail;
    std::vector<CNode*> children;
    CNode* parent = nullptr;
    // What the build found of the item: a real file for it, and that file's size.
    std::string localPath;
    std::uint64_t size = 0;

    // Appends a node of this node's own.
    CNode* Append(std::unique_ptr<CNode> node);
    // Appends a node owned elsewhere (the flat root's view of the structured tree).
    void AppendView(CNode* node);
    // Takes `node` out of the children and frees it when it is this node's own.
    void Remove(CNode* node);
    // Frees every child of this node's own and forgets the others.
    void Clear();
    // Moves every child (and what this node owns of them) to `into`.
    void MoveChildrenTo(CNode& into);

    // ---- what the recording layer reads
    int GetKind() const override { return kind; }
    std::string GetDisplayName() const override { return displayName; }
    bool IsFolder() const override { return isFolder != 0; }
    bool HasItem() const override { return item != nullptr; }
    bool GetLocalPath(std::string& path) const override;
    std::size_t GetChildCount() const override { return children.size(); }
    const IDiscContentNode* GetChild(std::size_t index) const override;

   private:
    std::vector<std::unique_ptr<CNode>> owned_;
  };

  // The normal wizard: the sources are the browser's lists and its burn-disc category.
  CBurnWizardSheet(const std::string& caption, IBrowser* browser, bool fileListFocused,
                   bool imageBasketFocused, int startPage = 0);
  // Single-file mode: a disc of one prepared file.
  CBurnWizardSheet(const std::string& caption, IBrowser* browser,
                   const DirEntryRefCountPtr& preparedFile, int startPage = 0);
  ~CBurnWizardSheet() override;

  // Binds the browser, starts the wrapper and runs the wizard modally; the sheet's result.
  int Run();

  // ---- the services the pages call (user-interface thread)
  bool BindBrowser();
  bool HasFileListSelection();
  bool HasImageBasketItems();
  bool WasFileListFocused() const { return fileListFocused_; }
  bool WasImageBasketFocused() const { return basketFocused_; }
  bool IsBurnCategoryEmpty();
  void LoadDiscSettings();
  void SaveDiscSettings();
  void LoadSlideshowSettings();
  void SaveSlideshowSettings();
  int LoadWriterDeviceId();
  void SaveWriterDeviceId();
  void SaveSettings();
  bool IsSingleFileMode() const { return singleFile_; }
  bool IsAlbumChosen() const;
  bool IsSourceBurnCategory() const;
  bool IsSourceImageBasket() const;
  void EmptyBurnCategory();
  void ClearImageBasket();
  bool HasRoomFor(DWORD freeSectors) const;
  std::string GetSummaryText() const;
  bool StartBuildThread();
  bool StartImageThread();
  bool StartCleanupThread();
  void StopRecording();
  void ShowFinishPage(int result);
  void ShowFinishPageStopped() { ShowFinishPage(2); }
  CBurnerWrapper& Wrapper() { return *wrapper_; }
  std::uint64_t GetTotalSize() const { return totalSize_; }
  int GetBuildError() const { return buildError_; }
  const std::string& GetBuildErrorPath() const { return buildErrorPath_; }

  // ---- the content tree (on the build worker)
  bool Build();
  bool ComputeTotalSize();
  bool PrepareTree(bool flat);
  bool BuildSourceTree(bool flat);
  bool AddCategoryItems(CCategoryTreeNode* category, CNode* parent, bool flat, bool noFolder);
  // The file `item` stands for (its local copy, for a member of an archive), whether it is a
  // folder and its size; a failure sets the build's error.
  bool ReadSource(const DirEntryRefCountPtr& item, std::string& path, bool& folder,
                  std::uint64_t& size);
  bool AddItem(const DirEntryRefCountPtr& item, CNode* parent, int kind);
  bool AddPath(const std::string& path, int kind);
  bool FlattenInto(CNode* node);
  void MoveIntoDataFolder(bool flat);
  bool CheckNames();
  bool LegaliseNames(CNode* folder);
  static CNode* FindSiblingByName(const CNode* node, const CNode* parent, bool fromStart);
  void RemoveNodesOfKind(int kind);
  void ClearTree();
  std::vector<CNode*>& GetRootChildren();
  bool SumSizes(const std::vector<CNode*>& children);
  bool CreateStagingFolder();
  void DeleteStagingFolder();
  static bool DeleteFolderRecursive(const std::string& path);
  void DeleteTemporaryFiles();
  std::string StagingFolder() const;
  std::string ImagePath() const;

  // ---- the layouts beside the user's files (steps of the build)
  bool BuildAlbum();
  bool AddAutorunFiles();
  bool DeleteAutorunFiles();
  bool BuildSingleFileDisc();
  bool AddSingleFileLauncher();
  bool TranscodeForMpv(CTranscodingProgressDlg* dialog);
  bool TranscodeForHighMat(CTranscodingProgressDlg* dialog);
  bool BuildMpv();
  bool BuildHighMat();
  bool BuildPhotoDiscCatalog();
  bool AddCatalogRecords(const std::string& prefix, const std::vector<CNode*>& nodes);
  bool AddCatalogFolder();
  bool DeleteCatalogFolder();

  // ---- the pages
  CBurnWelcomePage& WelcomePage() { return welcome_; }
  CBurnSelTabPage& TabPage() { return tab_; }
  CBurnSlideshowPage& SlideshowPage() { return slideshow_; }
  CBurnSelMediaPage& MediaPage() { return media_; }
  CBurnSummaryPage& SummaryPage() { return summary_; }
  CBurnProgressPage& ProgressPage() { return progress_; }
  CBurnFinishPage& FinishPage() { return finish_; }

  // The steps the build workers took, in order ("tree", "names", "sizes", ...), for those
  // who follow what a repeated build did again.
  std::vector<std::string> BuildLog() const;
  // Workers running now.
  int RunningWorkers() { return int(workers_.Get()); }

  // The wizard that runs now in this process, or null.
  static CBurnWizardSheet* Running();

 protected:
  static const ui::MessageMap& SheetMap();
  const ui::MessageMap& GetMessageMap() const override { return SheetMap(); }
  void OnHelp() override;

 private:
  struct WorkerStart;
  enum class Worker { kBuild, kImage, kCleanup };

  void AddPages();

  // ---- the album (burn_album.cpp)
  struct AlbumFormat;
  // What the album makes of one picture in one pass.
  enum class AlbumImageResult { kMade, kSourceUsed, kDropped };
  static bool FindAlbumFormat(AlbumFormat& format);
  bool MakeAlbumImages(const std::vector<CNode*>& nodes, const std::string& album, bool thumbnail,
                       const AlbumFormat& format, int& running, int count);
  AlbumImageResult MakeAlbumImage(const CNode& node, const std::string& album, bool thumbnail,
                                  const AlbumFormat& format, DirEntryRefCountPtr& handle);
  bool WriteAlbumData(const std::string& album);

  // ---- the layouts for consumer players (burn_media.cpp)
  struct CollectedFile {
    CNode* node = nullptr;
    std::string path;  // on the disc, relative, folders joined by "\"
  };
  static void CollectFiles(std::vector<CollectedFile>& out, const std::vector<CNode*>& nodes,
                           bool kindOneOnly, const std::string& prefix);
  CTranscodingProgressDlg* OpenTranscodeDialog();
  void CloseTranscodeDialog(CTranscodingProgressDlg* dialog);
  bool RunConversionPass(CTranscodingProgressDlg* dialog, bool highMat);
  void FailConversionPass(int error);
  bool ConvertFile(CDirEntry& item, const std::string& source, const std::string& output,
                   MediaConversion conversion, bool highMat, CTranscodingProgressDlg* dialog);
  bool ConvertImageForHighMat(CDirEntry& item, const std::string& output);
  bool MakeLayoutFolder();
  bool StartWorker(Worker kind);
  static int WorkerProc(void* argument);
  bool WriteImageFile(int& tooLarge);
  void RunCleanup();
  void DeleteImageFile();
  void SetErrorFromErrno(int error, const std::string& path);
  void SetError(int code, const std::string& path = {});
  bool CancelRequested();
  void Log(const std::string& step);
  std::string SourcePathOf(const DirEntryRefCountPtr& item) const;

  // After the recording: the photo disc and the source files.
  bool AddDiscAsPhotoDisc();
  std::string RecordedDriveRoot() const;
  bool RemoveSourceFiles(const std::string& discRoot);
  void PrepareDiscForPhotoDisc(bool& ok);

  LRESULT OnEraseDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordingProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnImageDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnRecordDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusAlbum(WPARAM wParam, LPARAM lParam);
  LRESULT OnAlbumImageProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnAlbumThumbProgress(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusCatalog(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusTree(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusChecking(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusMpv(WPARAM wParam, LPARAM lParam);
  // What both forms share; they then say how the wizard was started and add the pages.
  CBurnWizardSheet(const std::string& caption, IBrowser* browser, int startPage);
  LRESULT OnStatusHighMat(WPARAM wParam, LPARAM lParam);
  LRESULT OnTranscodeDialog(WPARAM wParam, LPARAM lParam);
  LRESULT OnBuildDone(WPARAM wParam, LPARAM lParam);
  LRESULT OnStatusSizing(WPARAM wParam, LPARAM lParam);
  LRESULT OnImageThreadDone(WPARAM wParam, LPARAM lParam);
  void MediaStatus(UINT stringId, bool busy = true);

  // ---- the recording wrapper (first: the pages and workers use it)
  std::unique_ptr<CBurnerWrapper> wrapper_;

  // ---- the pages, in wizard order
  CBurnWelcomePage welcome_;
  CBurnSelTabPage tab_;
  CBurnSlideshowPage slideshow_;
  CBurnSelMediaPage media_;
  CBurnSummaryPage summary_;
  CBurnProgressPage progress_;
  CBurnFinishPage finish_;

  // ---- the content tree
  CNode structuredRoot_;
  CNode flatRoot_;
  bool flatLayout_ = false;

  // ---- how the wizard was started
  bool singleFile_ = false;
  DirEntryRefCountPtr preparedFile_;
  bool singleFileDiscReady_ = false;
  bool fileListFocused_ = false;
  bool basketFocused_ = false;

  // ---- the browser binding (BindBrowser)
  IBrowser* browser_ = nullptr;
  bool bound_ = false;
  DataManager* dataManager_ = nullptr;
  std::unique_ptr<CCategoryTree> categoryTree_;
  CCategoryTreeNode* burnCategory_ = nullptr;

  // ---- the build's results
  int buildError_ = kBuildOk;
  std::string buildErrorPath_;
  std::uint64_t totalSize_ = 0;
  // The sources of the build: taken on the user-interface thread when a build starts.
  CDirRefTable sourceItems_;

  // ---- the build cache
  std::string stagingLocation_;  // the location the staging folder was made in
  std::string wantedStaging_;    // the location the tab page names now
  int wantedReduce_ = -1, wantedReduceWidth_ = -1, wantedReduceHeight_ = -1;
  int lastFlat_ = -1;
  int lastSources_[3] = {0, 0, 0};
  int lastReduce_ = -1, lastReduceWidth_ = -1, lastReduceHeight_ = -1;
  bool catalogBuilt_ = false, catalogAdded_ = false;
  bool albumBuilt_ = false, autorunAdded_ = false;
  bool mpvTranscoded_ = false, highMatTranscoded_ = false;
  bool mpvBuilt_ = false, highMatBuilt_ = false;
  int catalogRecordCount_ = 0;
  // The disc label the media page named when the build started.
  std::string wantedLabel_;
  // The private folders of the converted media and of the MPV and HighMAT files.
  std::unique_ptr<CConversionFolder> conversion_;
  std::unique_ptr<CConversionFolder> layoutFolder_;
  // Files and folders made outside the staging folder, deleted at clean-up.
  std::vector<std::string> temporaryPaths_;
  // Stored option bits of layouts that are not offered: kept as they were when saved.
  DWORD hiddenOptionBits_ = 0;

  // ---- the recorded disc
  CDstDeviceInfo writer_;  // the writer the disc was recorded in
  bool burning_ = false;

  // ---- the workers
  foundation::CThreadStore store_;
  foundation::CWhenZero<LONG> workers_;
  std::atomic<int> busyWorkers_{0};  // build and image workers
  std::vector<DWORD> threads_;       // every worker thread started, joined by the destructor
  std::atomic<bool> quitBuild_{false};
  std::atomic<bool> cleaned_{true};  // nothing of a run is left in the staging folder
  mutable std::mutex logLock_;
  std::vector<std::string> log_;
};

}  // namespace disc
