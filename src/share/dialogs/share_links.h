#pragma once
// Where a share is reached: the host a link names (the dynamic-DNS name, else the configured
// address, else the best local address), the share and root URLs, and the link mailed to
// friends. Also the small input checks the dynamic-DNS dialogs use.
#include <cstdint>
#include <string>
#include <vector>

class DataManager;
class QWidget;

namespace share {

class PhotoServerDnsAccount;
class PhotoServerSettings;

// True for 10/8, 172.16/12 and 192.168/16 (`address` in host byte order).
bool IsPrivateIPv4(std::uint32_t address);
// Dotted texts of `addresses` (host byte order) without 0.0.0.0 and 255.255.255.255; the
// first public address, when there is one, trades places with the first entry.
std::vector<std::string> OrderLocalAddresses(const std::vector<std::uint32_t>& addresses);
// The machine's IPv4 addresses (loopback left out), preferred first.
std::vector<std::string> GetLocalAddresses();

// Name + "." + Domain, else User-DNS; false when the account has neither.
bool GetPublicHostName(const PhotoServerDnsAccount& account, std::string& host);
// The host links name: the public host name, else "IP-Address", else the first of
// `localAddresses`, else the loopback host.
std::string ChooseShareHost(const PhotoServerSettings& settings,
                            const std::vector<std::string>& localAddresses);

// The share page's URL on `host`:`port`; the mail form separates the query with "%26" so a
// mail client that takes the body from a URI does not cut it at the ampersand.
std::string FormatShareUrl(const std::string& host, std::uint32_t port, std::int64_t shareId,
                           std::int64_t targetId, bool mailtoForm);
std::string FormatRootUrl(const std::string& host, std::uint32_t port);
std::string BuildShareUrl(const PhotoServerSettings& settings, std::int64_t shareId,
                          std::int64_t targetId, bool mailtoForm);
// The root URL over freshly loaded settings.
std::string GetPhotoServerRootUrl();

// The mail text: a greeting line with the link and a closing sentence, or the link alone.
std::string MakeShareMailBody(const std::string& url, bool withText);
// The subject of a mailed link: with the account's name when there is one.
std::string MakeShareMailSubject(const PhotoServerSettings* settings);
// An RFC 6068 "mailto:" URI with no recipient and both values percent-encoded.
std::string MakeMailtoUri(const std::string& subject, const std::string& body);
// Opens the desktop's mail composer on `subject` and `body`: xdg-email with the values as
// arguments, else the mailto URI. False when neither could be started.
bool MailtoShareLink(const std::string& subject, const std::string& body);
// Mails the link of a share (`targetId` 0 for its top); `settings` may be null.
bool EmailShareLink(std::int64_t shareId, std::int64_t targetId,
                    const PhotoServerSettings* settings);

// The page of a share (its folder or category as the target) over freshly loaded settings.
std::string GetShareWebPageUrl(DataManager& hub, std::int64_t shareId);
// Offers to start a server that is not running, then opens the share's page in the user's
// browser; false when the server does not run or no browser took the page.
bool OpenShareWebPage(DataManager& hub, std::int64_t shareId, QWidget* parent);
// The same for the share of a folder (by its path) or of a category; false when it has none.
bool OpenFolderShareWebPage(DataManager& hub, const std::string& folderPath, QWidget* parent);
bool OpenCategoryShareWebPage(DataManager& hub, std::int64_t categoryId, QWidget* parent);
// Mails the link of a folder's share (the folder as its target), of a category's share or of
// a share's top; false when there is no share or no composer started.
bool EmailFolderShareLink(DataManager& hub, const std::string& folderPath);
bool EmailCategoryShareLink(DataManager& hub, std::int64_t categoryId);
bool EmailShareLinkById(std::int64_t shareId);

// ASCII checks; an empty text passes the first two.
bool IsValidHostLabel(const std::string& text);
bool IsAlphanumeric(const std::string& text);
bool IsValidEmailAddress(const std::string& text);

}  // namespace share
