/*
 * Converts the remembered device list to and from the text of devices.json in the data folder.
 * Writing turns each Device into an ordered json::Object and lays the objects out with
 * json::write_array. Reading parses strictly with two levels built, the array and each device,
 * then fills one Device per element through a json::Binder. The binder accepts either an object
 * with named fields or an array holding the same fields in binder order. load_devices hands
 * parse_devices_json to load_reported_store_file and turns any failure into an empty list.
 */
#include "store/device_store.h"

#include <array>
#include <cstdio>

#include "base/atomic_write.h"
#include "store/json_store.h"
#include "store/store_file.h"

namespace tarvintel_core {
namespace {

constexpr const char* kFileName = "devices.json";
// Indexed by ConnectionKind's value (Usb 0, Tcp 1), both to write a name and, through choice, to
// map a name back; the order must match the enum.
constexpr std::array<std::string_view, 2> kConnectionNames = {"Usb", "Tcp"};

json::Object device_object(const Device& d) {
    using json::optional_scalar;
    // The order of the entries here is the key order written to the file.
    return {
        {"serial", d.serial},
        {"name", optional_scalar(d.name)},
        {"model", optional_scalar(d.model)},
        {"product", optional_scalar(d.product)},
        {"transport_id", optional_scalar(d.transport_id)},
        {"connection", std::string(kConnectionNames[static_cast<size_t>(d.connection)])},
        {"favorite", d.favorite},
        {"group", optional_scalar(d.group)},
        {"last_connected", optional_scalar(d.last_connected)},
    };
}

json::Binder device_binder(Device& d) {
    using json::Need;
    json::Binder binder;
    // Registration order defines the array form: an element given as an array must hold exactly
    // these nine values in this order, serial first and last_connected last. In object form only
    // serial, connection and favorite must be present; absent optional fields keep Device's
    // defaults.
    binder.text("serial", d.serial, Need::Required)
        .optional_text("name", d.name)
        .optional_text("model", d.model)
        .optional_text("product", d.product)
        .optional_unsigned("transport_id", d.transport_id)
        .choice("connection", d.connection, kConnectionNames, Need::Required)
        .boolean("favorite", d.favorite, Need::Required)
        .optional_text("group", d.group)
        .optional_i64("last_connected", d.last_connected);
    return binder;
}

Result<Device> read_device(const json::Value& element) {
    Device d;
    // The binder's setters hold references to `d`, so `d` must outlive the binder; both are locals
    // here.
    const json::Binder binder = device_binder(d);
    const Result<void> read =
        element.type == json::Value::Type::Array ? binder.read_positional(element) : binder.read_object(element);
    if (!read) return read.error();
    return d;
}

// "读取 <path> 失败（<error>），视为无数据" or the same with "解析".
void report(std::string_view verb, const std::filesystem::path& file, const CoreError& error) {
    // The verb and the error text go to standard error as one line.
    const std::string line = std::string(verb) + " " + file.string() + " 失败（" + error.fmt() + "），视为无数据\n";
    std::fputs(line.c_str(), stderr);
}

}  // namespace

void Device::update_from_entry(const AdbDeviceEntry& entry) {
    if (entry.model) model = entry.model;
    product = entry.product;
    transport_id = entry.transport_id;
    connection = entry.is_tcp ? ConnectionKind::Tcp : ConnectionKind::Usb;
}

std::string devices_to_json(const std::vector<Device>& devices) {
    std::vector<json::Object> objects;
    objects.reserve(devices.size());
    for (const Device& d : devices) objects.push_back(device_object(d));
    return json::write_array(objects);
}

Result<std::vector<Device>> parse_devices_json(std::string_view text) {
    // Two built levels cover the root array and each device's members. A nested array or object
    // inside a device keeps only its type and then fails that field's type check.
    Result<json::Value> root = json::parse_strict(text, 2);
    if (!root) return root.error();
    // A root that parses but is not an array, such as an object, is rejected.
    if (root->type != json::Value::Type::Array) return CoreError::parse("invalid type, expected a sequence of devices");
    std::vector<Device> devices;
    devices.reserve(root->items.size());
    for (const json::Value& element : root->items) {
        Result<Device> device = read_device(element);
        // One bad element fails the whole list; no partial list is returned.
        if (!device) return device.error();
        devices.push_back(std::move(device).value());
    }
    return devices;
}

std::vector<Device> load_devices(const std::filesystem::path& data_dir, std::optional<std::string>* set_aside_notice) {
    const std::filesystem::path file = data_dir / kFileName;
    auto loaded = load_reported_store_file<std::vector<Device>>(
        file, parse_devices_json, {"设备历史文件", "本次使用空的设备历史"}, set_aside_notice,
        [&file](StoreProblem problem, const CoreError& error) {
            // Unreadable files get the verb "读取"; every other problem gets "解析".
            report(problem == StoreProblem::Unreadable ? "读取" : "解析", file, error);
        });
    // Any failure leaves no value, so the caller receives an empty list.
    return loaded.value_or(std::vector<Device>{});
}

Result<void> save_devices(const std::filesystem::path& data_dir, const std::vector<Device>& devices) {
    return atomic_write(data_dir / kFileName, devices_to_json(devices));
}

}  // namespace tarvintel_core
