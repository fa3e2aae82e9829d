#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "net/discovery.h"
#include "net/mdns_browser.h"

// Browsing the local network for adb wireless-debugging services. A dialog
// holds one MdnsDiscovery; once started it runs until the dialog is
// destroyed, collecting every resolved service into a list that only grows.
namespace tarvintel_ui::dialogs::mdns {

// The two service types, browsed in this order.
inline const std::vector<std::string>& service_types() {
    static const std::vector<std::string> types = {tarvintel_core::mdns::kConnectServiceType,
                                                   tarvintel_core::mdns::kPairingServiceType};
    return types;
}

// How often a running discovery asks its dialog to redraw.
inline constexpr int kRedrawIntervalMs = 400;

// What a discovery needs of a multicast DNS service browser. Shutting it
// down, or releasing it, closes the streams it handed out.
class ServiceBrowser {
public:
    virtual ~ServiceBrowser() = default;
    virtual tarvintel_core::Result<std::shared_ptr<tarvintel_core::mdns::ServiceEventStream>> browse(
        const std::string& service_type) = 0;
    virtual void shutdown() = 0;
};

// Creates a browser; the error text goes into the start failure.
using BrowserFactory = std::function<tarvintel_core::Result<std::unique_ptr<ServiceBrowser>>()>;

// The browser on the network (the core's ServiceDaemon) by default. Tests
// put their own in; an empty function restores the default. Returns the
// previous factory.
BrowserFactory set_browser_factory(BrowserFactory factory);

// The services resolved so far, in arrival order, no two with the same
// address, port and kind. Shared by the discovery and its collector threads.
class ServiceList {
public:
    // Appends the service unless one with the same identity is listed.
    void add(tarvintel_core::DiscoveredService service);
    std::vector<tarvintel_core::DiscoveredService> snapshot() const;

private:
    mutable std::mutex mutex_;
    std::vector<tarvintel_core::DiscoveredService> services_;
};

// Whether two records are the same service: equal address, port and kind;
// for records without an address, also equal instance name and host name.
bool same_service(const tarvintel_core::DiscoveredService& a, const tarvintel_core::DiscoveredService& b);

// Creates the browser, asks for both service types and starts one detached
// collector thread per type. Failures are Discovery errors.
tarvintel_core::Result<std::unique_ptr<ServiceBrowser>> browse_services(std::shared_ptr<ServiceList> services);

// Body of a collector thread: adds each resolved service of the stream to
// the list until the stream closes. Removals are ignored.
void collect_events(std::shared_ptr<tarvintel_core::mdns::ServiceEventStream> stream,
                    std::shared_ptr<ServiceList> services);

class MdnsDiscovery {
public:
    MdnsDiscovery();
    // Shuts a running browser down; the collectors end when their streams close.
    ~MdnsDiscovery();
    MdnsDiscovery(const MdnsDiscovery&) = delete;
    MdnsDiscovery& operator=(const MdnsDiscovery&) = delete;

    bool running() const { return browser_ != nullptr; }
    std::vector<tarvintel_core::DiscoveredService> snapshot() const { return services_->snapshot(); }

private:
    friend std::optional<std::string> start_discovery(MdnsDiscovery&, QObject*, std::function<void()>);

    std::unique_ptr<ServiceBrowser> browser_;
    std::shared_ptr<ServiceList> services_;
};

// Starts the browse of `discovery` and a timer that calls `notify_dialog`
// every 400 ms for as long as `dialog` lives. Nothing happens when the
// discovery already runs. Returns the failure's text; a failed start leaves
// the discovery idle, so the next start tries afresh.
std::optional<std::string> start_discovery(MdnsDiscovery& discovery, QObject* dialog,
                                           std::function<void()> notify_dialog);

}  // namespace tarvintel_ui::dialogs::mdns
