/*
 * Browses multicast DNS for adb services on background threads. browse_services gets a browser
 * from the replaceable factory, subscribes to each service type and starts one detached
 * collect_events thread per stream. Each thread adds resolved services to a ServiceList that its
 * mutex guards. start_discovery keeps the browser in the MdnsDiscovery and starts a timer that the
 * dialog owns; the timer polls, and the dialog reads snapshot() each time. Destroying the
 * MdnsDiscovery shuts the browser down, which closes the streams so the collectors end.
 */
#include "dialogs/connection/mdns/discovery.h"

#include <QTimer>

#include <system_error>
#include <thread>
#include <utility>

namespace tarvintel_ui::dialogs::mdns {

using tarvintel_core::CoreError;
using tarvintel_core::DiscoveredService;
using tarvintel_core::DiscoveryEvent;
using tarvintel_core::Result;
using tarvintel_core::mdns::ServiceEventStream;

namespace {

class DaemonBrowser : public ServiceBrowser {
public:
    // Owns the core daemon; browse and shutdown pass straight through to it.
    explicit DaemonBrowser(std::unique_ptr<tarvintel_core::mdns::ServiceDaemon> daemon) : daemon_(std::move(daemon)) {}

    Result<std::shared_ptr<ServiceEventStream>> browse(const std::string& service_type) override {
        return daemon_->browse(service_type);
    }
    void shutdown() override { tarvintel_core::shutdown_mdns(*daemon_); }

private:
    std::unique_ptr<tarvintel_core::mdns::ServiceDaemon> daemon_;
};

Result<std::unique_ptr<ServiceBrowser>> create_daemon_browser() {
    auto daemon = tarvintel_core::mdns::ServiceDaemon::create();
    if (!daemon) return daemon.error();
    return std::unique_ptr<ServiceBrowser>(std::make_unique<DaemonBrowser>(std::move(daemon.value())));
}

BrowserFactory& browser_factory() {
    // The function-local static is set up once, on first use, with the daemon-backed factory.
    static BrowserFactory factory = create_daemon_browser;
    return factory;
}

}  // namespace

BrowserFactory set_browser_factory(BrowserFactory factory) {
    // The old factory is moved out, and the slot is assigned again at once, so it is never left
    // empty. An empty argument puts the default back.
    BrowserFactory previous = std::move(browser_factory());
    browser_factory() = factory ? std::move(factory) : BrowserFactory(create_daemon_browser);
    return previous;
}

bool same_service(const DiscoveredService& a, const DiscoveredService& b) {
    // Address, port and kind must match first. Two records with the same present address need
    // nothing more.
    if (a.address != b.address || a.port != b.port || a.kind != b.kind) return false;
    if (a.address) return true;
    // Without an address, services of different hosts would look alike.
    return a.name == b.name && a.host == b.host;
}

void ServiceList::add(DiscoveredService service) {
    std::lock_guard lock(mutex_);
    for (const DiscoveredService& known : services_) {
        if (same_service(known, service)) return;  // the first name and host stay
    }
    services_.push_back(std::move(service));
}

std::vector<DiscoveredService> ServiceList::snapshot() const {
    std::lock_guard lock(mutex_);
    // A copy is returned under the lock, so callers iterate without holding the mutex while
    // collectors keep adding.
    return services_;
}

void collect_events(std::shared_ptr<ServiceEventStream> stream, std::shared_ptr<ServiceList> services) {
    // The loop ends when next() yields nothing, which happens once the stream is closed.
    while (auto event = stream->next()) {
        auto converted = DiscoveryEvent::from_service_event(std::move(*event));
        // Events that do not convert to a DiscoveryEvent are skipped.
        if (!converted) continue;
        // A service that goes away stays listed until the dialog closes.
        if (auto* resolved = std::get_if<DiscoveryEvent::Resolved>(&converted->value)) {
            services->add(std::move(resolved->service));
        }
    }
}

Result<std::unique_ptr<ServiceBrowser>> browse_services(std::shared_ptr<ServiceList> services) {
    // Calls whichever factory is installed at this moment, so a replacement takes effect at the
    // next start.
    auto created = browser_factory()();
    if (!created) return CoreError::discovery("创建 mDNS 守护线程失败: " + created.error().fmt());
    std::unique_ptr<ServiceBrowser> browser = std::move(created.value());
    for (const std::string& type : service_types()) {
        auto stream = browser->browse(type);
        // Returning releases the browser, which closes a stream already handed
        // to a collector, so that collector ends by itself.
        if (!stream) return CoreError::discovery("订阅 " + type + " 失败: " + stream.error().fmt());
        try {
            // The thread gets its own shared_ptr copies of the stream and the list, which keeps
            // the list alive for it even after the MdnsDiscovery is gone. Because it is detached,
            // nothing joins it.
            std::thread(collect_events, std::move(stream.value()), services).detach();
        } catch (const std::system_error& error) {
            // std::thread throws system_error when it cannot start a thread. As with a failed
            // subscription, returning releases the browser.
            return CoreError::discovery("启动 " + type + " 收集线程失败: " + error.what());
        }
    }
    return browser;
}

MdnsDiscovery::MdnsDiscovery() : services_(std::make_shared<ServiceList>()) {}

MdnsDiscovery::~MdnsDiscovery() {
    // Only a started discovery holds a browser.
    if (browser_) browser_->shutdown();
}

std::optional<std::string> start_discovery(MdnsDiscovery& discovery, QObject* dialog,
                                           std::function<void()> notify_dialog) {
    // A running discovery already has its timer, so a second call adds neither a browser nor a
    // timer, and it reports no error.
    if (discovery.running()) return std::nullopt;
    auto browser = browse_services(discovery.services_);
    if (!browser) return browser.error().fmt();
    // The browser is stored only on success, so after a failure running() stays false.
    discovery.browser_ = std::move(browser.value());
    // The timer belongs to the dialog, so it stops when the dialog is destroyed.
    auto* timer = new QTimer(dialog);
    timer->setInterval(kRedrawIntervalMs);
    // With the dialog as context, the connection is dropped when the dialog is destroyed.
    QObject::connect(timer, &QTimer::timeout, dialog, std::move(notify_dialog));
    timer->start();
    return std::nullopt;
}

}  // namespace tarvintel_ui::dialogs::mdns
