// SPDX-License-Identifier: GPL-3.0-or-later
#include "network/port_mapping.h"

#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <netinet/in.h>

#include <QMetaObject>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace dunivo::ui::network {

namespace {

// How long the end of the host waits for the router to forget the mapping.
constexpr std::chrono::seconds kRemovalBound{2};
// A mapping the router drops by itself should the game end without removing it.
constexpr char kLease[] = "7200";
// The router's refusal of any lease but a permanent one.
constexpr int kOnlyPermanentLeases = 725;
// What a router may answer to. Asked all at once, they share one wait for the answers,
// where asking one after another waits for each in turn.
const char* const kRouterTypes[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1",
                                    "urn:schemas-upnp-org:device:InternetGatewayDevice:2",
                                    "urn:schemas-upnp-org:service:WANIPConnection:1",
                                    "urn:schemas-upnp-org:service:WANIPConnection:2",
                                    "urn:schemas-upnp-org:service:WANPPPConnection:1",
                                    "upnp:rootdevice",
                                    nullptr};

}  // namespace

struct PortMapping::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    // Cleared when the object goes, so that the worker tells nobody.
    PortMapping* owner = nullptr;
    bool ending = false;
    // Past the search, when a mapping may be made and must then be removed.
    bool mapping = false;

    void tell(const QString& outside) {
        std::lock_guard lock(mutex);
        if (!owner) return;
        QMetaObject::invokeMethod(
            owner,
            [owner = owner, outside] {
                if (outside.isEmpty()) {
                    Q_EMIT owner->unavailable();
                } else {
                    Q_EMIT owner->mapped(outside);
                }
            },
            Qt::QueuedConnection);
    }
};

namespace {

// The router, found and mapped; each step that fails leaves nothing behind.
class Router {
public:
    // Not over IPv6, two hops at most (a home router is one away), and all types at once.
    explicit Router(std::chrono::milliseconds discovery) {
        const std::unique_ptr<UPNPDev, decltype(&freeUPNPDevlist)> devices(
            upnpDiscoverDevices(kRouterTypes, int(discovery.count()), nullptr, nullptr, UPNP_LOCAL_PORT_ANY, false, 2,
                                nullptr, true),
            &freeUPNPDevlist);
        found_ = UPNP_GetValidIGD(devices.get(), &urls_, &data_, lanAddress_, sizeof lanAddress_);
    }
    explicit Router(const std::string& description) {
        found_ = UPNP_GetIGDFromUrl(description.c_str(), &urls_, &data_, lanAddress_, sizeof lanAddress_);
    }
    // What the library did not fill is empty, and freeing it is nothing.
    ~Router() { FreeUPNPUrls(&urls_); }
    Router(const Router&) = delete;
    Router& operator=(const Router&) = delete;

    // 1: a router connected to the outside, or the description read.
    bool connected() const { return found_ == 1; }

    // The outside address, or empty when the router would not map the port.
    std::string map(const std::string& port) {
        int result = UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, port.c_str(), port.c_str(),
                                         lanAddress_, "Dunivo", "TCP", nullptr, kLease);
        if (result == kOnlyPermanentLeases) {
            result = UPNP_AddPortMapping(urls_.controlURL, data_.first.servicetype, port.c_str(), port.c_str(),
                                         lanAddress_, "Dunivo", "TCP", nullptr, "0");
        }
        if (result != UPNPCOMMAND_SUCCESS) return {};
        char outside[INET6_ADDRSTRLEN] = {};
        const bool told =
            UPNP_GetExternalIPAddress(urls_.controlURL, data_.first.servicetype, outside) == UPNPCOMMAND_SUCCESS;
        const std::string address = told ? outside : "";
        if (address.empty()) unmap(port);
        return address;
    }

    void unmap(const std::string& port) {
        UPNP_DeletePortMapping(urls_.controlURL, data_.first.servicetype, port.c_str(), "TCP", nullptr);
    }

private:
    UPNPUrls urls_{};
    IGDdatas data_{};
    char lanAddress_[INET6_ADDRSTRLEN] = {};
    int found_;
};

}  // namespace

void PortMapping::Work(const std::shared_ptr<Shared>& shared, quint16 port, const Search& search) {
    Router router = std::visit([](const auto& where) { return Router(where); }, search);
    const std::string portText = std::to_string(port);
    std::string outside;
    {
        std::lock_guard lock(shared->mutex);
        if (shared->ending) return;
        shared->mapping = true;
    }
    if (router.connected()) outside = router.map(portText);
    shared->tell(QString::fromStdString(outside));
    if (outside.empty()) return;
    {
        std::unique_lock lock(shared->mutex);
        shared->changed.wait(lock, [&] { return shared->ending; });
    }
    router.unmap(portText);
}

PortMapping::PortMapping(quint16 port, std::chrono::milliseconds discovery, QObject* parent)
    : QObject(parent), port_(port), search_(discovery), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

PortMapping::PortMapping(quint16 port, const QString& routerDescription, QObject* parent)
    : QObject(parent), port_(port), search_(routerDescription.toStdString()), shared_(std::make_shared<Shared>()) {
    shared_->owner = this;
}

PortMapping::~PortMapping() {
    if (!worker_.joinable()) return;
    const bool mapping = [this] {
        std::lock_guard lock(shared_->mutex);
        shared_->owner = nullptr;
        shared_->ending = true;
        shared_->changed.notify_all();
        return shared_->mapping;
    }();
    // A worker done by then has removed the mapping; one that is not ends by itself.
    if (mapping) done_.wait_for(kRemovalBound);
    worker_.detach();
}

void PortMapping::start() {
    if (worker_.joinable()) return;
    std::packaged_task<void()> work([shared = shared_, port = port_, search = search_] { Work(shared, port, search); });
    done_ = work.get_future();
    worker_ = std::thread(std::move(work));
}

}  // namespace dunivo::ui::network
