/*
 * Replaces the mDNS browser factory for the lifetime of one object, so every discovery started
 * meanwhile gets a fake browser whose event streams the test feeds by hand. A Control block is
 * shared by the fake, its factory lambda and every browser it makes. It holds the injected
 * failures, the counts of browsers created and shut down, and every stream in creation order.
 * resolve() and remove() build a service event and push it into the latest stream for its type, so
 * they work only after a discovery has browsed that type. The previous factory is restored when
 * the object is destroyed.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/connection/mdns/discovery.h"
#include "net/mdns_browser.h"

// A stand-in for the network's mDNS browser: while installed, every
// discovery gets a browser whose streams the test feeds by hand.
class FakeMdnsBrowsers {
public:
    using Stream = tarvintel_core::mdns::ServiceEventStream;

    // Held by shared pointer, so the counts and streams outlive the browsers that wrote them and
    // stay readable after a dialog is gone.
    struct Control {
        // When set, the factory returns an io error with this text instead of a browser, and
        // created is not incremented.
        std::optional<std::string> create_error;
        std::optional<std::string> failing_type;  // browse() of this type fails
        int created = 0;
        int shutdowns = 0;
        std::vector<std::pair<std::string, std::shared_ptr<Stream>>> streams;  // of every browser, in order
    };

    // set_browser_factory hands back the factory it replaces, which is kept here for restoring.
    FakeMdnsBrowsers() : control_(std::make_shared<Control>()) {
        previous_ = tarvintel_ui::dialogs::mdns::set_browser_factory(
            [control =
                 control_]() -> tarvintel_core::Result<std::unique_ptr<tarvintel_ui::dialogs::mdns::ServiceBrowser>> {
                if (control->create_error) return tarvintel_core::CoreError::io(*control->create_error);
                ++control->created;
                return std::unique_ptr<tarvintel_ui::dialogs::mdns::ServiceBrowser>(std::make_unique<Browser>(control));
            });
    }
    ~FakeMdnsBrowsers() { tarvintel_ui::dialogs::mdns::set_browser_factory(std::move(previous_)); }
    // Copying is deleted so that only one object ever restores the saved factory.
    FakeMdnsBrowsers(const FakeMdnsBrowsers&) = delete;
    FakeMdnsBrowsers& operator=(const FakeMdnsBrowsers&) = delete;

    Control& control() { return *control_; }

    // The stream of the latest browser for `type`.
    std::shared_ptr<Stream> stream(const std::string& type) const {
        // Searches from the end, so a later discovery's stream wins over earlier ones of the same
        // type.
        for (auto it = control_->streams.rbegin(); it != control_->streams.rend(); ++it) {
            if (it->first == type) return it->second;
        }
        return nullptr;
    }

    // Pushes a resolved event of `type` ("_adb-tls-connect._tcp.local." ...).
    void resolve(const std::string& type, const std::string& instance, const std::vector<std::string>& addresses,
                 uint16_t port, const std::string& host = "phone.local.") const {
        tarvintel_core::ServiceEvent event;
        event.kind = tarvintel_core::ServiceEvent::Kind::ServiceResolved;
        event.service_type = type;
        // The full name is the instance, a dot, then the type, in the form of an mDNS service
        // instance name.
        event.fullname = instance + "." + type;
        event.host = host;
        // Addresses are given as text and parsed here; the texts the tests pass are valid IPv4 or
        // IPv6 addresses.
        for (const std::string& text : addresses) event.addresses.push_back(*tarvintel_core::IpAddress::parse(text));
        event.port = port;
        stream(type)->push(std::move(event));
    }

    // A removal event carries only the type and full name, with no host, address or port.
    void remove(const std::string& type, const std::string& instance) const {
        tarvintel_core::ServiceEvent event;
        event.kind = tarvintel_core::ServiceEvent::Kind::ServiceRemoved;
        event.service_type = type;
        event.fullname = instance + "." + type;
        stream(type)->push(std::move(event));
    }

private:
    class Browser : public tarvintel_ui::dialogs::mdns::ServiceBrowser {
    public:
        explicit Browser(std::shared_ptr<Control> control) : control_(std::move(control)) {}
        // Destruction closes this browser's streams without counting a shutdown. That is how a
        // browser released after a failed start is told apart from one that was shut down.
        ~Browser() override { close_all(); }

        tarvintel_core::Result<std::shared_ptr<Stream>> browse(const std::string& type) override {
            // A failing type makes browse fail before any stream is made for it; streams of types
            // browsed earlier stay recorded.
            if (control_->failing_type == type) return tarvintel_core::CoreError::io("no such type here");
            auto stream = std::make_shared<Stream>();
            control_->streams.emplace_back(type, stream);
            // mine_ holds only this browser's streams, so closing them leaves other browsers'
            // streams open.
            mine_.push_back(stream);
            return stream;
        }
        void shutdown() override {
            ++control_->shutdowns;
            close_all();
        }

    private:
        void close_all() {
            for (auto& stream : mine_) stream->close();
        }
        std::shared_ptr<Control> control_;
        std::vector<std::shared_ptr<Stream>> mine_;
    };

    std::shared_ptr<Control> control_;
    tarvintel_ui::dialogs::mdns::BrowserFactory previous_;
};
