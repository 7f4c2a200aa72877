// Records as JSON objects, each described once by a table of its members: the table writes the
// record, reads it back, knows its members and keeps the ones it does not know. Stored records
// (the save, the layer record, the stored run, the ghost) and the sync's wire records use it.
// No record's own rules live here: a table's members bring their readers.
//
// A member's reader gives the reason a value does not fit ("" when it fits) and changes the
// record only when it fits. Three ways to read a table:
//   merge    stored records merged over their defaults: a member missing or not fitting keeps its
//            default, the others are taken, unknown members are kept when the table has a place
//   readAll  whole records: every member present and fitting, else the first reason
//   readSome wire records: a member may be missing, but one present must fit
#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/json_numbers.h"

namespace zl::codec {

using json = nlohmann::ordered_json;

// Typed value readers over the stored-record number rules: none when the value does not fit.
inline std::optional<double> real(const json& v) { return jsonReal(v); }
inline std::optional<int> whole(const json& v) { return jsonWhole(v); }
inline std::optional<std::string> text(const json& v) {
    return v.is_string() ? std::optional(v.get<std::string>()) : std::nullopt;
}
inline std::optional<bool> flag(const json& v) { return v.is_boolean() ? std::optional(v.get<bool>()) : std::nullopt; }

// The reader of a plain field's type: a finite number, a whole number, a text, a boolean.
template <class T>
std::optional<T> plain(const json& v) {
    if constexpr (std::is_same_v<T, double>) return real(v);
    else if constexpr (std::is_same_v<T, int>) return whole(v);
    else if constexpr (std::is_same_v<T, bool>) return flag(v);
    else return text(v);
}

// A whole number within low..high.
inline auto wholeIn(int low, int high) {
    return [low, high](const json& v) -> std::optional<int> {
        auto n = jsonWhole(v);
        return n && *n >= low && *n <= high ? n : std::nullopt;
    };
}

// A finite number within low..high.
inline auto realIn(double low, double high) {
    return [low, high](const json& v) -> std::optional<double> {
        auto d = jsonReal(v);
        return d && *d >= low && *d <= high ? d : std::nullopt;
    };
}

// A map key kept as it is.
inline std::optional<std::string> anyKey(std::string_view key) { return std::string(key); }

// A list whose every entry fits read; none when it is no list or one entry does not fit.
template <class Read>
auto listOf(Read read) {
    using T = typename decltype(read(std::declval<const json&>()))::value_type;
    return [read](const json& v) -> std::optional<std::vector<T>> {
        if (!v.is_array()) return std::nullopt;
        std::vector<T> out;
        out.reserve(v.size());
        for (const json& entry : v) {
            auto item = read(entry);
            if (!item) return std::nullopt;
            out.push_back(std::move(*item));
        }
        return out;
    };
}

template <class R>
struct Member {
    std::string_view name;
    std::function<std::optional<json>(const R&)> put;  // none: the member is left out
    std::function<std::string(const json&, R&)> take;  // the reason the value does not fit, or ""
    bool optional = false;  // a whole record may leave it out
};

// A member held in one field of the record and read by a typed reader:
// field<SaveData>("coins", &SaveData::coins, wholeIn(0, maxCount)).
template <class R, class Base, class T, class Read>
Member<R> field(std::string_view name, T Base::*at, Read read) {
    return {name, [at](const R& r) -> std::optional<json> { return json(r.*at); },
            [name, at, read](const json& v, R& r) -> std::string {
                auto got = read(v);
                if (!got) return "bad " + std::string(name);
                r.*at = std::move(*got);
                return "";
            }};
}

// A field read by its type's plain reader.
template <class R, class Base, class T>
Member<R> field(std::string_view name, T Base::*at) {
    return field<R>(name, at, plain<T>);
}

// An optional field: written only when it holds a value.
template <class R, class Base, class T, class Read>
Member<R> optionalField(std::string_view name, std::optional<T> Base::*at, Read read) {
    return {name,
            [at](const R& r) -> std::optional<json> {
                if (!(r.*at)) return std::nullopt;
                return json(*(r.*at));
            },
            [name, at, read](const json& v, R& r) -> std::string {
                auto got = read(v);
                if (!got) return "bad " + std::string(name);
                r.*at = std::move(*got);
                return "";
            },
            true};
}

template <class R>
class Table {
public:
    // extra: where a stored record keeps the members it does not know; none: they are dropped.
    Table(std::vector<Member<R>> members, json R::*extra = nullptr) : members_(std::move(members)), extra_(extra) {}

    // A table of the same members over a record that extends Base, with a place for unknown ones.
    template <class Base>
    static Table over(const Table<Base>& base, json R::*extra) {
        std::vector<Member<R>> members;
        for (const Member<Base>& m : base.members())
            members.push_back({m.name, [put = m.put](const R& r) { return put(r); },
                               [take = m.take](const json& v, R& r) { return take(v, r); }, m.optional});
        return Table(std::move(members), extra);
    }

    const std::vector<Member<R>>& members() const { return members_; }

    // Replaces how one member is read (a stored record more lenient than the wire, say).
    Table& reading(std::string_view name, std::function<std::string(const json&, R&)> take) {
        for (Member<R>& m : members_)
            if (m.name == name) m.take = std::move(take);
        return *this;
    }

    bool knows(std::string_view name) const {
        return std::any_of(members_.begin(), members_.end(), [name](const Member<R>& m) { return m.name == name; });
    }

    // The members in table order, then the kept unknown ones in their stored order.
    json write(const R& r) const {
        json out = json::object();
        for (const Member<R>& m : members_)
            if (auto value = m.put(r)) out[std::string(m.name)] = std::move(*value);
        if (extra_)
            for (auto& [name, value] : (r.*extra_).items())
                if (!out.contains(name)) out[name] = value;
        return out;
    }

    // Merges a stored object over r (see above). Nothing happens when stored is no object.
    void merge(const json& stored, R& r) const {
        if (!stored.is_object()) return;
        for (const Member<R>& m : members_)
            if (auto it = stored.find(m.name); it != stored.end()) m.take(*it, r);
        keepUnknown(stored, r);
    }

    // Every member present and fitting: "" and r read, else the first reason ("bad <name>").
    std::string readAll(const json& stored, R& r) const { return read(stored, r, true); }

    // Members present must fit: "" and r read, else the first reason.
    std::string readSome(const json& stored, R& r) const { return read(stored, r, false); }

private:
    std::string read(const json& stored, R& r, bool all) const {
        if (!stored.is_object()) return "not a record";
        for (const Member<R>& m : members_) {
            auto it = stored.find(m.name);
            if (it == stored.end()) {
                if (all && !m.optional) return "bad " + std::string(m.name);
                continue;
            }
            if (std::string reason = m.take(*it, r); !reason.empty()) return reason;
        }
        keepUnknown(stored, r);
        return "";
    }

    void keepUnknown(const json& stored, R& r) const {
        if (!extra_) return;
        for (auto& [name, value] : stored.items())
            if (!knows(name)) (r.*extra_)[name] = value;
    }

    std::vector<Member<R>> members_;
    json R::*extra_;
};

// A map stored as an object (int keys in decimal); an entry whose key or value does not fit is dropped.
template <class R, class Base, class Map, class Key, class Value>
Member<R> mapField(std::string_view name, Map Base::*at, Key key, Value value) {
    return {name,
            [at](const R& r) -> std::optional<json> {
                json out = json::object();
                for (const auto& [k, v] : r.*at) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(k)>, int>) out[std::to_string(k)] = v;
                    else out[k] = v;
                }
                return out;
            },
            [name, at, key, value](const json& stored, R& r) -> std::string {
                if (!stored.is_object()) return "bad " + std::string(name);
                for (auto& [k, v] : stored.items()) {
                    auto entryKey = key(k);
                    auto entry = value(v);
                    if (entryKey && entry) (r.*at)[*entryKey] = *entry;
                }
                return "";
            }};
}

// A nested record written and merged by its own table, which must outlive this member.
template <class R, class Base, class Sub>
Member<R> recordField(std::string_view name, Sub Base::*at, const Table<Sub>& table) {
    return {name, [at, &table](const R& r) -> std::optional<json> { return table.write(r.*at); },
            [at, &table](const json& stored, R& r) -> std::string {
                table.merge(stored, r.*at);
                return "";
            }};
}

// A nested record written by its table and read whole (readAll).
template <class R, class Base, class Sub>
Member<R> wholeRecordField(std::string_view name, Sub Base::*at, const Table<Sub>& table) {
    return {name, [at, &table](const R& r) -> std::optional<json> { return table.write(r.*at); },
            [at, &table](const json& stored, R& r) -> std::string {
                Sub sub{};
                if (std::string reason = table.readAll(stored, sub); !reason.empty()) return reason;
                r.*at = std::move(sub);
                return "";
            }};
}

// A list of nested records, each read whole; the list fits only when every entry does.
template <class R, class Base, class Sub>
Member<R> recordListField(std::string_view name, std::vector<Sub> Base::*at, const Table<Sub>& table) {
    return {name,
            [at, &table](const R& r) -> std::optional<json> {
                json out = json::array();
                for (const Sub& sub : r.*at) out.push_back(table.write(sub));
                return out;
            },
            [name, at, &table](const json& stored, R& r) -> std::string {
                if (!stored.is_array()) return "bad " + std::string(name);
                std::vector<Sub> list(stored.size());
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (std::string reason = table.readAll(stored[i], list[i]); !reason.empty()) return reason;
                r.*at = std::move(list);
                return "";
            }};
}

}  // namespace zl::codec
