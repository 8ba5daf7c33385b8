#pragma once
// One form posted to the dynamic-DNS web service, on a worker thread of its own so the wait
// dialog stays responsive and can abort it. Only https is spoken, with the peer's certificate
// and name verified; the reply is kept up to kMaxServiceReplyBytes. Nothing of the form (it
// carries passwords) is logged.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace share {

struct ServicePostOptions {
  int timeoutSeconds = 10;
  // A PEM file of the authorities to trust instead of the system's; empty for the system's.
  std::string caBundle;
};

enum class ServicePostStatus { kRunning, kReplied, kFailed, kTimedOut, kAborted };

class ServicePost {
 public:
  ServicePost(std::string url, std::string form, ServicePostOptions options = {});
  ~ServicePost();  // aborts a running post and waits for its thread
  ServicePost(const ServicePost&) = delete;
  ServicePost& operator=(const ServicePost&) = delete;

  void Start();
  void Abort() { abort_ = true; }
  ServicePostStatus Status() const { return status_; }
  bool IsDone() const { return status_ != ServicePostStatus::kRunning; }
  // Valid once done.
  std::string Reply() const;
  std::string Error() const;

 private:
  void Run();

  const std::string url_;
  const std::string form_;
  const ServicePostOptions options_;
  std::atomic<bool> abort_{false};
  std::atomic<ServicePostStatus> status_{ServicePostStatus::kRunning};
  mutable std::mutex lock_;
  std::string reply_;
  std::string error_;
  std::thread worker_;
};

}  // namespace share
