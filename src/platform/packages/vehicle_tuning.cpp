/*
 * Reads, checks, stores and looks up the rows of vehicle tuning. Loading runs from a file to JSON
 * to loadJson, which passes the list entries through readRow and readField into a temporary list
 * and copies them into rows_ with set once the whole list has passed. Errors come back as strings,
 * with each level putting its part of the JSON path in front, and an empty string means success.
 * While a scene loads, the codec searches the same table by name and keeps a raw pointer to the
 * row, so the table has to be filled first and its rows must not move.
 */
#include "platform/packages/vehicle_tuning.hpp"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <variant>

#include "platform/core/json_file.hpp"
#include "platform/core/runtime.hpp"

namespace plat {

namespace {

// A row's fields, in the order a table lists them. Every one is required.
struct Field {
    const char* key;
    // The type of the member pointer picks the checks in readField: axles is an int and so must be
    // a whole number, while mass is a float and may be any number in range.
    std::variant<float VehicleTuning::*, int VehicleTuning::*, bool VehicleTuning::*> member;
    bool positive = false;  // must be above zero
};
// Used twice by readRow, to refuse unknown keys and to demand the listed ones, so a new tuning
// field is rejected as unknown until it has an entry here. The name is not listed because readRow
// handles it first.
const Field kFields[] = {
    {"mass", &VehicleTuning::mass, true},
    {"engineForce", &VehicleTuning::engineForce},
    {"brakeForce", &VehicleTuning::brakeForce},
    {"maxSteerAngle", &VehicleTuning::maxSteerAngle},
    {"highSpeedSteer", &VehicleTuning::highSpeedSteer},
    {"topSpeedKmh", &VehicleTuning::topSpeedKmh, true},
    {"reverseSpeedKmh", &VehicleTuning::reverseSpeedKmh, true},
    {"wheelRadius", &VehicleTuning::wheelRadius, true},
    {"halfTrack", &VehicleTuning::halfTrack, true},
    {"wheelY", &VehicleTuning::wheelY},
    {"frontZ", &VehicleTuning::frontZ},
    {"rearZ", &VehicleTuning::rearZ},
    {"axles", &VehicleTuning::axles},
    {"allWheelDrive", &VehicleTuning::allWheelDrive},
    {"suspensionRest", &VehicleTuning::suspensionRest, true},
    {"suspensionTravel", &VehicleTuning::suspensionTravel, true},
    {"suspensionStiffness", &VehicleTuning::suspensionStiffness, true},
    {"dampingCompression", &VehicleTuning::dampingCompression},
    {"dampingRelaxation", &VehicleTuning::dampingRelaxation},
    {"frictionSlip", &VehicleTuning::frictionSlip, true},
    {"rollInfluence", &VehicleTuning::rollInfluence},
};

std::string readField(const Field& f, const nlohmann::json& v, VehicleTuning& t) {
    // std::visit calls the overload that matches the member's type. Each overload writes the
    // member only after its checks have passed.
    struct Visit {
        const nlohmann::json& v;
        VehicleTuning& t;
        bool positive;
        std::string operator()(float VehicleTuning::*m) const {
            if (!v.is_number()) return "expected a number";
            double d = v.get<double>();
            // Checked as a double, before the narrowing: a number such as 1e39 is valid JSON but
            // does not fit a float.
            if (!std::isfinite(d) || std::fabs(d) > 1e9) return "out of range";
            if (positive && d <= 0) return "must be above zero";
            t.*m = static_cast<float>(d);
            return {};
        }
        std::string operator()(int VehicleTuning::*m) const {
            // A number written with a decimal point does not count as an integer, so 2.0 is
            // refused just as 2.5 is.
            if (!v.is_number_integer()) return "expected a whole number";
            auto n = v.get<long long>();
            // The range and its message apply to whichever int member is read. Only axles is one
            // today, and another int field would need its own limits.
            if (n < 2 || n > 8) return "expected 2 to 8 axles";
            t.*m = static_cast<int>(n);
            return {};
        }
        std::string operator()(bool VehicleTuning::*m) const {
            if (!v.is_boolean()) return "expected true or false";
            t.*m = v.get<bool>();
            return {};
        }
    };
    return std::visit(Visit{v, t, f.positive}, f.member);
}

std::string readRow(const nlohmann::json& j, VehicleTuning& t) {
    if (!j.is_object()) return ": expected an object";
    auto name = j.find("name");
    if (name == j.end() || !name->is_string() || name->get_ref<const std::string&>().empty())
        return "/name: a vehicle kind needs a name";
    t.name = name->get<std::string>();
    // Unknown keys are looked for before missing ones, so a misspelt field is reported under the
    // spelling the author can search for.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "name") continue;
        bool known = false;
        for (const auto& f : kFields) known = known || it.key() == f.key;
        if (!known) return "/" + it.key() + ": unknown field";
    }
    for (const auto& f : kFields) {
        auto it = j.find(f.key);
        if (it == j.end()) return fmt::format("/{}: missing", f.key);
        if (auto err = readField(f, *it, t); !err.empty())
            return fmt::format("/{}: {}", f.key, err);
    }
    // Compares two fields, so it has to wait until both are read. Equal values are refused too.
    if (t.frontZ <= t.rearZ) return "/frontZ: the front axle must be ahead of the rear one";
    return {};
}

// A missing table and an empty one give the same text.
std::string choices(const VehicleTunings* table) {
    std::string s;
    if (table)
        for (const auto& t : table->all())
            s += fmt::format("{}\"{}\"", s.empty() ? "" : ", ", t->name);
    return s.empty() ? "none are loaded" : "one of " + s;
}

}  // namespace

const VehicleTuning* VehicleTunings::find(std::string_view name) const {
    for (const auto& t : rows_)
        if (t->name == name) return t.get();
    return nullptr;
}

const VehicleTuning* VehicleTunings::first() const {
    return rows_.empty() ? nullptr : rows_.front().get();
}

const VehicleTuning& VehicleTunings::set(const VehicleTuning& t) {
    for (auto& row : rows_)
        if (row->name == t.name) return *row = t;
    // The row is a heap object of its own, so growing rows_ moves the unique_ptrs and not the
    // tunings that scene fields point at.
    rows_.push_back(std::make_unique<VehicleTuning>(t));
    return *rows_.back();
}

std::string VehicleTunings::loadJson(const nlohmann::json& j, const std::string& source) {
    // The order matters: operator[] on a const JSON object requires the key to exist, so contains
    // has to come first.
    if (!j.is_object() || !j.contains("vehicles") || !j["vehicles"].is_array())
        return source + ": expected {\"vehicles\": [...]}";
    std::vector<VehicleTuning> read;
    const auto& list = j["vehicles"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        VehicleTuning t;
        if (auto err = readRow(list[i], t); !err.empty())
            return fmt::format("{}: /vehicles/{}{}", source, i, err);
        // Only names within this list are compared. A name already in the table is no error, and
        // set overwrites that row.
        for (const auto& earlier : read)
            if (earlier.name == t.name)
                return fmt::format("{}: /vehicles/{}/name: \"{}\" is listed twice", source, i,
                                   t.name);
        read.push_back(std::move(t));
    }
    // The only place where loading touches the table. An error returns before it, so a bad last
    // row also keeps the good ones out.
    for (const auto& t : read) set(t);
    return {};
}

std::string VehicleTunings::loadFile(const std::string& path) {
    nlohmann::json j;
    if (auto err = readJsonFile(path, j); !err.empty()) return err;
    return loadJson(j, path);
}

std::string FieldCodec<VehicleKindRef>::decode(const nlohmann::json& j, VehicleKindRef& out,
                                               LoadContext& ctx) {
    const auto* table = ctx.runtime().find<VehicleTunings>();
    if (!j.is_string()) return "expected a vehicle kind: " + choices(table);
    const VehicleTuning* t = table ? table->find(j.get_ref<const std::string&>()) : nullptr;
    // A missing table and an unknown name end here alike, and out keeps its earlier value.
    if (!t)
        return fmt::format("unknown vehicle kind \"{}\" ({})", j.get<std::string>(),
                           choices(table));
    out.ptr = t;
    return {};
}

void FieldCodec<VehicleKindRef>::encode(const VehicleKindRef& k, nlohmann::json& out) {
    out = k ? nlohmann::json(k->name) : nlohmann::json();
}

}  // namespace plat
