#include "share/dialogs/service_post.h"

#include <curl/curl.h>

#include <utility>

#include "share/dialogs/service_requests.h"
#include "share/server/photo_server_start.h"

namespace share {
namespace {

struct Transfer {
  std::string body;
  bool tooLarge = false;
  const std::atomic<bool>* abort = nullptr;
};

size_t CollectBounded(char* data, size_t size, size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const size_t bytes = size * count;
  if (transfer->body.size() + bytes > kMaxServiceReplyBytes) {
    transfer->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

int CheckAbort(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(context)->abort->load() ? 1 : 0;
}

}  // namespace

ServicePost::ServicePost(std::string url, std::string form, ServicePostOptions options)
    : url_(std::move(url)), form_(std::move(form)), options_(std::move(options)) {}

ServicePost::~ServicePost() {
  abort_ = true;
  if (worker_.joinable()) worker_.join();
}

void ServicePost::Start() {
  if (worker_.joinable()) return;
  EnsureWebRequests();
  worker_ = std::thread([this] { Run(); });
}

std::string ServicePost::Reply() const {
  std::lock_guard guard(lock_);
  return reply_;
}

std::string ServicePost::Error() const {
  std::lock_guard guard(lock_);
  return error_;
}

void ServicePost::Run() {
  Transfer transfer;
  transfer.abort = &abort_;
  CURL* curl = curl_easy_init();
  CURLcode code = CURLE_FAILED_INIT;
  if (curl != nullptr) {
    curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
    // The forms carry passwords: never in clear, never to a peer whose certificate fails.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caBundle.empty())
      curl_easy_setopt(curl, CURLOPT_CAINFO, options_.caBundle.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(options_.timeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form_.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(form_.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CollectBounded);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CheckAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    code = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
  }
  ServicePostStatus status = ServicePostStatus::kReplied;
  std::string error;
  if (code == CURLE_ABORTED_BY_CALLBACK) {
    status = ServicePostStatus::kAborted;
    error = "The request was cancelled.";
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    status = ServicePostStatus::kTimedOut;
    error = "The service did not answer in time.";
  } else if (transfer.tooLarge) {
    status = ServicePostStatus::kFailed;
    error = "The service's reply is too large.";
  } else if (code != CURLE_OK) {
    status = ServicePostStatus::kFailed;
    error = curl_easy_strerror(code);
  }
  {
    std::lock_guard guard(lock_);
    if (status == ServicePostStatus::kReplied) reply_ = std::move(transfer.body);
    error_ = std::move(error);
  }
  status_ = status;
}

}  // namespace share
