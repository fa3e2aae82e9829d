#include "adb/sample.h"

#include <array>
#include <string_view>
#include <vector>

#include "adb/op.h"
#include "base/numbers.h"
#include "base/text.h"

namespace tarvintel_core {
namespace {

constexpr std::array<const char*, kTemperatureFileCount> kTemperatureFiles{
    "/sys/class/thermal/thermal_zone0/temp",
    "/sys/class/thermal/thermal_zone1/temp",
    "/sys/devices/system/cpu/cpu0/cpufreq/cpu_temp",
};

// Ends every part; a line feed before it keeps the part's own last line whole.
constexpr std::string_view kPartEnd = "\n@@tarvintel-part-end ";

struct Part {
    std::string out;
    int exit_code = 0;
};

std::string part_command(const std::string& command) {
    return command + "; s=$?; echo; echo \"" + std::string(kPartEnd.substr(1)) + "$s\"";
}

// The parts in the order the script ran them, and what follows the last
// one: a part cut off by the end of the output is not one.
struct SplitAnswer {
    std::vector<Part> parts;
    std::string_view rest;
};

SplitAnswer split_parts(std::string_view out) {
    SplitAnswer answer;
    size_t start = 0;
    for (;;) {
        const size_t end = out.find(kPartEnd, start);
        if (end == std::string_view::npos) break;
        const size_t code_start = end + kPartEnd.size();
        const size_t line_end = out.find('\n', code_start);
        const std::string_view code =
            out.substr(code_start, line_end == std::string_view::npos ? std::string_view::npos : line_end - code_start);
        Part part;
        part.out = std::string(out.substr(start, end - start));
        part.exit_code = static_cast<int>(numbers::parse_u32(text::trim_ascii(code)).value_or(1));
        answer.parts.push_back(std::move(part));
        start = line_end == std::string_view::npos ? out.size() : line_end + 1;
        if (line_end == std::string_view::npos) break;
    }
    answer.rest = out.substr(start);
    return answer;
}

constexpr size_t kShownLineChars = 60;

// An answer that ends before the parts asked for (adb exited 0): says how far
// it got and where the reading stopped, never a failed command without a reason.
CoreError unreadable_answer(const SplitAnswer& answer) {
    const std::string line = text::first_shown_line(answer.rest, kShownLineChars);
    std::string what = answer.parts.empty() ? "回答不是采样结果或被截断"
                                            : "采样回答在第 " + std::to_string(answer.parts.size() + 1) + " 段被截断";
    if (answer.parts.empty() && line.empty()) what = "采样回答为空";
    if (!line.empty()) what += "，首个无法读取的行：「" + line + "」";
    return CoreError::parse(what);
}

// Hands out the parts in script order; a missing part is the run's failure,
// or, when adb exited 0, the answer's.
class PartReader {
public:
    explicit PartReader(const Result<AdbOutput>& run) : run_(run) {
        if (run_) answer_ = split_parts(run_->out);
    }

    Result<Part> next() {
        if (!run_) return run_.error();
        if (index_ < answer_.parts.size()) return answer_.parts[index_++];
        if (run_->exit_code == 0) return unreadable_answer(answer_);
        return CoreError::command_failed(run_->exit_code, std::string(text::trim_ascii(run_->err)));
    }

    // A part with a non-zero exit as its own read judges it.
    CoreError failed(const Part& part) const {
        return CoreError::command_failed(part.exit_code, std::string(text::trim_ascii(run_->err)));
    }

private:
    const Result<AdbOutput>& run_;
    SplitAnswer answer_;
    size_t index_ = 0;
};

std::vector<size_t> thermal_files_to_read(const SampleRequest& request) {
    if (request.temperature_file && *request.temperature_file < kTemperatureFileCount)
        return {*request.temperature_file};
    return {0, 1, 2};
}

template <class T, class Parse>
Result<T> judged_part(PartReader& reader, Parse parse) {
    Result<Part> part = reader.next();
    if (!part) return part.error();
    if (part->exit_code != 0) return reader.failed(*part);
    return parse(part->out);
}

std::vector<std::string> cpu_commands(const SampleRequest&) { return {"cat /proc/stat"}; }

void read_cpu(PartReader& reader, const SampleRequest&, SampleReadings& readings) {
    readings.cpu = judged_part<CpuTimes>(reader, [](const std::string& out) { return parse_cpu_times(out); });
}

std::vector<std::string> memory_commands(const SampleRequest&) { return {"cat /proc/meminfo"}; }

void read_memory(PartReader& reader, const SampleRequest&, SampleReadings& readings) {
    readings.memory =
        judged_part<processes::MemInfo>(reader, [](const std::string& out) { return processes::parse_meminfo(out); });
}

std::vector<std::string> thermal_commands(const SampleRequest& request) {
    std::vector<std::string> commands;
    for (size_t file : thermal_files_to_read(request))
        commands.push_back(std::string("cat ") + kTemperatureFiles[file]);
    return commands;
}

// One part per thermal file read; the first that reads as a number wins.
void read_temperature(PartReader& reader, const SampleRequest& request, SampleReadings& readings) {
    readings.temperature_file.reset();
    std::optional<float> degrees;
    for (size_t file : thermal_files_to_read(request)) {
        Result<Part> part = reader.next();
        if (!part) {
            readings.temperature = Result<std::optional<float>>(part.error());
            return;
        }
        if (degrees || part->exit_code != 0) continue;
        if (const auto reading = parse_thermal_reading(part->out)) {
            degrees = reading;
            readings.temperature_file = file;
        }
    }
    readings.temperature = Result<std::optional<float>>(degrees);
}

std::vector<std::string> battery_commands(const SampleRequest&) { return {"dumpsys battery"}; }

// A battery query that fails gives no level, not an error.
void read_battery(PartReader& reader, const SampleRequest&, SampleReadings& readings) {
    Result<Part> part = reader.next();
    using Battery = Result<std::optional<uint32_t>>;
    if (!part) readings.battery = Battery(part.error());
    else if (part->exit_code != 0) readings.battery = Battery(std::optional<uint32_t>());
    else readings.battery = Battery(parse_battery_level(part->out));
}

// One figure of the sample: the request's flag for it, the commands it runs
// (each one part of the answer) and how it reads those parts. The script is
// written and the answer read from this one table, in its order, so a figure
// can be neither read out of order nor dropped.
struct Figure {
    bool SampleRequest::*asked;
    std::vector<std::string> (*commands)(const SampleRequest&);
    void (*read)(PartReader&, const SampleRequest&, SampleReadings&);
};

constexpr std::array<Figure, 4> kFigures{{
    {&SampleRequest::cpu, cpu_commands, read_cpu},
    {&SampleRequest::memory, memory_commands, read_memory},
    {&SampleRequest::temperature, thermal_commands, read_temperature},
    {&SampleRequest::battery, battery_commands, read_battery},
}};

std::string sample_script(const SampleRequest& request) {
    std::string script;
    for (const Figure& figure : kFigures) {
        if (!(request.*figure.asked)) continue;
        for (const std::string& command : figure.commands(request)) {
            if (!script.empty()) script += "; ";
            script += part_command(command);
        }
    }
    return script;
}

}  // namespace

void SampleRequest::add_parts(const SampleRequest& other) {
    for (const Figure& figure : kFigures) this->*figure.asked = this->*figure.asked || other.*figure.asked;
}

const char* temperature_file(size_t index) { return kTemperatureFiles.at(index); }

// Thermal files hold millidegrees on most devices, degrees on a few.
std::optional<float> parse_thermal_reading(std::string_view text) {
    const auto reading = numbers::parse_f32(text::trim_ascii(text));
    if (!reading) return std::nullopt;
    return *reading > 1000.0f ? *reading / 1000.0f : *reading;
}

SampleReadings adb_sample(const std::string& adb_path, const std::string& serial, const SampleRequest& request) {
    SampleReadings readings;
    readings.temperature_file = request.temperature_file;
    // Every part prints its end line, so a blank answer is a device gone.
    const Result<AdbOutput> run = adb_op::ask_state_if_blank(
        adb_path, serial, adb_op::device_shell(adb_path, serial, {sample_script(request)}, adb_op::kListingLimit));
    PartReader reader(run);
    for (const Figure& figure : kFigures) {
        if (request.*figure.asked) figure.read(reader, request, readings);
    }
    return readings;
}

}  // namespace tarvintel_core
