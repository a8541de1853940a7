// Field lists of save records, and the three walks over them: the writer (owner -> bytes), the reader
// (bytes -> owner) and the describer (bytes -> checked, and JSON for tools).
//
// A record's owner declares its fields once, next to its state, as a function template that names each
// field in file order with its kind and where the value lives:
//
//   template <class V>
//   static void SaveRecord(V& v) {
//       Base::SaveRecord(v);                               // a derived record appends to its base's
//       v.Float("TotalEnergySold", &ElectricCentral::TotalEnergySold);
//       v.Int32("tickCountPerFuelUnit", &NuclearTechnology::tickCountPerFuelUnit);  // a class-wide value
//       v.Vec3("position", SaveFields::Computed{get, set});                         // worked out
//   }
//
// Kinds: Int32, UInt32, Float, Bool, Vec3, Date (a local date stored as universal time; NeverDate writes
// 0 for a date that was never set), Bools / Int32s / Polyline (int32 count, then the values), FixedBools
// (no count in the file: the count comes from the content, SaveSchema), Records (int32 count, then
// element records), Flagged (bool, then one element record when 1), Record (one element record in place),
// Array (a fixed array of element records, no count), FixedRecords (element records whose count comes from
// the content), Int32With (an int32 that the rest of the record depends on: the rest is a function of it).
//
// Every field may carry a Check, the values it accepts (SaveChecks.h); the describer applies it, with the
// checks of the kinds themselves (finite floats, bool bytes 0 or 1, dates of the calendar), and the reader
// takes a mended value where the check mends.
#pragma once

#include <fmt/format.h>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "persistence/SaveBytes.h"
#include "persistence/SaveFile.h"
#include "persistence/SaveRecordKind.h"

namespace SaveFields {

namespace detail {

template <class A>
struct IsComputed : std::false_type {};
template <class G, class S>
struct IsComputed<Computed<G, S>> : std::true_type {};

template <class O, class A>
decltype(auto) Get(const O& o, const A& a) {
    if constexpr (std::is_member_object_pointer_v<A>) return (o.*a);
    else if constexpr (IsComputed<A>::value) return a.get(o);
    else return (*a);  // a class-wide value
}

template <class O, class A, class V>
void Set(O& o, const A& a, V&& v) {
    if constexpr (std::is_member_object_pointer_v<A>) o.*a = std::forward<V>(v);
    else if constexpr (IsComputed<A>::value) a.set(o, std::forward<V>(v));
    else *a = std::forward<V>(v);
}

// The owner a member pointer belongs to.
template <class A>
struct OwnerOf;
template <class O, class M>
struct OwnerOf<M O::*> {
    using type = O;
};

// The storage a list field reaches (members and class-wide values; computed lists go by value).
template <class O, class A>
auto& Storage(O& o, const A& a) {
    if constexpr (std::is_member_object_pointer_v<A>) return o.*a;
    else return *a;
}

}  // namespace detail

// Reads values out of a payload at a running index, within a limit (a section's end, or the payload's);
// every failure is a SaveFileError at the offset where it happened.
class Cursor {
public:
    Cursor(std::span<const uint8_t> payload, int index) : all_(payload), data_(payload), index_(index) {}

    int index() const { return index_; }
    void Seek(int index) { index_ = index; }
    int end() const { return static_cast<int>(data_.size()); }
    void Limit(int end) { data_ = all_.first(static_cast<size_t>(end)); }
    void Unlimit() { data_ = all_; }

    template <SaveBytes::Number T>
    T Take(const char* what) {
        if (index_ < 0 || end() - index_ < static_cast<int>(sizeof(T))) throw Short(what, sizeof(T));
        return SaveBytes::Take<T>(data_, index_);
    }
    bool Bool(const char* what) { return Take<uint8_t>(what) != 0; }
    int32_t Int(const char* what) { return Take<int32_t>(what); }
    float Float(const char* what) { return Take<float>(what); }
    glm::vec3 Vector(const char* what) {
        if (end() - index_ < 12) throw Short(what, 12);
        return SaveBytes::TakeVector(data_, index_);
    }
    engine::Device::LocalDateTime Date(const char* what) {
        if (end() - index_ < 8) throw Short(what, 8);
        return SaveBytes::TakeDate(data_, index_);
    }
    // A count of elements of `width` bytes each that must fit before the end.
    int32_t Count(const char* what, int width) {
        const int at = index_;
        const int32_t n = Int(what);
        if (n < 0) throw SaveFileError(fmt::format("{} is {}", what, n), at);
        if (static_cast<int64_t>(n) * width > end() - index_)
            throw SaveFileError(fmt::format("{} is {}, but only {} bytes follow before offset {}", what, n,
                                            end() - index_, end()),
                                at);
        return n;
    }
    SaveFileError Short(const char* what, size_t width) const {
        return SaveFileError(fmt::format("{} needs {} byte{} but only {} remain before offset {}", what, width,
                                         width == 1 ? "" : "s", std::max(0, end() - index_), end()),
                             index_);
    }

private:
    std::span<const uint8_t> all_;
    std::span<const uint8_t> data_;
    int index_;
};

// ---------------------------------------------------------------------------------------------------
// The writer

template <class O>
class Writer {
public:
    Writer(const O& owner, std::vector<uint8_t>& out, const SaveSchema* schema) : o_(owner), out_(out), schema_(schema) {}

    template <class A> void Int32(const char*, const A& a, Check = {}) { SaveBytes::Put<int32_t>(out_, detail::Get(o_, a)); }
    template <class A> void UInt32(const char*, const A& a, Check = {}) { SaveBytes::Put<uint32_t>(out_, detail::Get(o_, a)); }
    template <class A> void Float(const char*, const A& a, Check = {}) { SaveBytes::Put<float>(out_, detail::Get(o_, a)); }
    template <class A> void Bool(const char*, const A& a, Check = {}) { SaveBytes::PutBool(out_, detail::Get(o_, a)); }
    template <class A> void Vec3(const char*, const A& a, Check = {}) { SaveBytes::PutVector(out_, detail::Get(o_, a)); }
    template <class A> void Date(const char*, const A& a, Check = {}) { SaveBytes::PutDate(out_, detail::Get(o_, a)); }
    template <class A>
    void NeverDate(const char*, const A& a, Check = {}) {
        const engine::Device::LocalDateTime& d = detail::Get(o_, a);
        if (d.year <= 1) SaveBytes::Put<uint64_t>(out_, 0);
        else SaveBytes::PutDate(out_, d);
    }
    template <class A>
    void Bools(const char*, const A& a, Check = {}) {
        const auto& v = detail::Get(o_, a);
        SaveBytes::Put<int32_t>(out_, static_cast<int32_t>(v.size()));
        for (const bool b : v) SaveBytes::PutBool(out_, b);
    }
    template <class A>
    void Int32s(const char*, const A& a, Check = {}) {
        const auto& v = detail::Get(o_, a);
        SaveBytes::Put<int32_t>(out_, static_cast<int32_t>(v.size()));
        for (const int32_t x : v) SaveBytes::Put<int32_t>(out_, x);
    }
    template <class A>
    void Polyline(const char*, const A& a, Check = {}) {
        const auto& v = detail::Get(o_, a);
        SaveBytes::Put<int32_t>(out_, static_cast<int32_t>(v.size()));
        for (const glm::vec3& p : v) SaveBytes::PutVector(out_, p);
    }
    // Exactly the content's count: missing flags are written 0, extra ones left out.
    template <class A>
    void FixedBools(const char*, CountOf count, const A& a, Check = {}) {
        const auto& v = detail::Get(o_, a);
        const size_t n = schema_ ? static_cast<size_t>(count(*schema_)) : v.size();
        for (size_t i = 0; i < n; ++i) SaveBytes::PutBool(out_, i < v.size() && v[i]);
    }
    template <class T, class A>
    void Records(const char*, const A& a) {
        const auto& list = detail::Get(o_, a);
        SaveBytes::Put<int32_t>(out_, static_cast<int32_t>(std::size(list)));
        for (const T& e : list) Element(e);
    }
    template <class T, class A>
    void Flagged(const char*, const A& a) {
        const std::optional<T>& e = detail::Get(o_, a);
        SaveBytes::PutBool(out_, e.has_value());
        if (e) Element(*e);
    }
    template <class T, class A>
    void Record(const char*, const A& a) { Element<T>(detail::Get(o_, a)); }
    template <class T, class A>
    void Array(const char*, const A& a) {
        for (const T& e : detail::Get(o_, a)) Element(e);
    }
    // Exactly the content's count: missing elements are written fresh, extra ones left out.
    template <class T, class Count, class A>
    void FixedRecords(const char*, Count count, const A& a) {
        const auto& list = detail::Get(o_, a);
        const size_t n = schema_ ? static_cast<size_t>(count(*schema_)) : list.size();
        for (size_t i = 0; i < n; ++i) Element(i < list.size() ? list[i] : T{});
    }
    template <class A, class Rest>
    void Int32With(const char* n, const A& a, Rest&& rest, Check = {}) {
        const int32_t v = detail::Get(o_, a);
        Int32(n, a);
        rest(*this, v);
    }

private:
    template <class T>
    void Element(const T& e) {
        Writer<T> w(e, out_, schema_);
        T::SaveRecord(w);
    }
    const O& o_;
    std::vector<uint8_t>& out_;
    const SaveSchema* schema_;
};

// ---------------------------------------------------------------------------------------------------
// The reader (the bytes were checked by the describer first)

template <class O>
class Reader {
public:
    Reader(O& owner, Cursor& in, const SaveSchema* schema) : o_(owner), in_(in), schema_(schema) {}

    template <class A> void Int32(const char* n, const A& a, Check c = {}) { detail::Set(o_, a, Mended(c, in_.Int(n))); }
    template <class A> void UInt32(const char* n, const A& a, Check c = {}) { detail::Set(o_, a, Mended(c, in_.Take<uint32_t>(n))); }
    template <class A> void Float(const char* n, const A& a, Check c = {}) { detail::Set(o_, a, Mended(c, in_.Float(n))); }
    template <class A> void Bool(const char* n, const A& a, Check = {}) { detail::Set(o_, a, in_.Bool(n)); }
    template <class A> void Vec3(const char* n, const A& a, Check c = {}) { detail::Set(o_, a, Mended(c, in_.Vector(n))); }
    template <class A> void Date(const char* n, const A& a, Check = {}) { detail::Set(o_, a, in_.Date(n)); }
    template <class A> void NeverDate(const char* n, const A& a, Check c = {}) { Date(n, a, c); }
    template <class A>
    void Bools(const char* n, const A& a, Check = {}) {
        const int32_t count = in_.Count(n, 1);
        std::vector<bool> v(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) v[static_cast<size_t>(i)] = in_.Bool(n);
        detail::Set(o_, a, std::move(v));
    }
    template <class A>
    void Int32s(const char* n, const A& a, Check c = {}) {
        const int32_t count = in_.Count(n, 4);
        std::vector<int32_t> v(static_cast<size_t>(count));
        for (int32_t& x : v) x = Mended(c, in_.Int(n));
        detail::Set(o_, a, std::move(v));
    }
    template <class A>
    void Polyline(const char* n, const A& a, Check c = {}) {
        const int32_t count = in_.Count(n, 12);
        std::vector<glm::vec3> v(static_cast<size_t>(count));
        for (glm::vec3& p : v) p = Mended(c, in_.Vector(n));
        detail::Set(o_, a, std::move(v));
    }
    template <class A>
    void FixedBools(const char* n, CountOf count, const A& a, Check = {}) {
        auto& v = detail::Storage(o_, a);
        const size_t k = schema_ ? static_cast<size_t>(count(*schema_)) : v.size();
        if (v.size() < k) v.resize(k);
        for (size_t i = 0; i < k; ++i) v[i] = in_.Bool(n);
    }
    // A list that holds a fixed number of elements (an array) keeps them: the file's first ones are read
    // into it and any further ones are skipped.
    template <class T, class A>
    void Records(const char* n, const A& a) {
        auto& list = detail::Storage(o_, a);
        const int32_t count = in_.Count(n, 0);
        if constexpr (requires { list.resize(size_t{}); }) list.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            if (static_cast<size_t>(i) < std::size(list)) {
                Element(list[static_cast<size_t>(i)]);
            } else {
                T skipped{};
                Element(skipped);
            }
        }
    }
    template <class T, class A>
    void Flagged(const char* n, const A& a) {
        std::optional<T>& e = detail::Storage(o_, a);
        if (in_.Bool(n)) Element(e.emplace());
        else e.reset();
    }
    template <class T, class A>
    void Record(const char*, const A& a) { Element(detail::Storage(o_, a)); }
    template <class T, class A>
    void Array(const char*, const A& a) {
        for (T& e : detail::Storage(o_, a)) Element(e);
    }
    // Holds exactly the elements the file has.
    template <class T, class Count, class A>
    void FixedRecords(const char*, Count count, const A& a) {
        auto& list = detail::Storage(o_, a);
        const size_t n = schema_ ? static_cast<size_t>(count(*schema_)) : list.size();
        list.assign(n, T{});
        for (T& e : list) Element(e);
    }
    template <class A, class Rest>
    void Int32With(const char* n, const A& a, Rest&& rest, Check c = {}) {
        const int32_t v = Mended(c, in_.Int(n));
        detail::Set(o_, a, v);
        rest(*this, v);
    }

private:
    template <class V>
    static V Mended(const Check& c, V v) {
        if constexpr (std::is_same_v<V, glm::vec3>) {
            return c.mend ? glm::vec3(Mended(c, v.x), Mended(c, v.y), Mended(c, v.z)) : v;
        } else {
            return c.mend ? static_cast<V>(c.mend(static_cast<double>(v))) : v;
        }
    }
    template <class T>
    void Element(T& e) {
        Reader<T> r(e, in_, schema_);
        T::SaveRecord(r);
    }
    O& o_;
    Cursor& in_;
    const SaveSchema* schema_;
};

// ---------------------------------------------------------------------------------------------------
// The describer: reads a record without an owner, checks it, and gives its fields as JSON when asked
// (json null: check only). A value its check mends is shown as the file holds it, and the mending goes to
// `repairs` (when given).

class Describer {
public:
    Describer(Cursor& in, const SaveSchema& schema, nlohmann::json* out, std::vector<SaveFile::Repair>* repairs = nullptr,
              std::vector<SaveFile::Value>* values = nullptr)
        : in_(in), schema_(schema), j_(out), repairs_(repairs), values_(values) {}

    template <class A> void Int32(const char* n, const A&, Check c = {}) { Keep(n, Checked(n, c, in_.Int(n))); }
    template <class A> void UInt32(const char* n, const A&, Check c = {}) { Keep(n, Checked(n, c, in_.Take<uint32_t>(n))); }
    template <class A> void Float(const char* n, const A&, Check c = {}) { Keep(n, Checked(n, c, in_.Float(n))); }
    template <class A> void Bool(const char* n, const A&, Check = {}) { Keep(n, TakeBool(n)); }
    template <class A> void Vec3(const char* n, const A&, Check c = {}) { Keep(n, TakeVector(n, c)); }
    template <class A> void Date(const char* n, const A&, Check = {}) { Keep(n, DateJson(TakeDate(n))); }
    template <class A> void NeverDate(const char* n, const A& a, Check c = {}) { Date(n, a, c); }
    template <class A> void Bools(const char* n, const A&, Check = {}) { Values(n, Counted(n, 1), [&] { return TakeBool(n); }); }
    template <class A>
    void Int32s(const char* n, const A&, Check c = {}) {
        Values(n, Counted(n, 4), [&] { return Checked(n, c, in_.Int(n)); });
    }
    template <class A>
    void Polyline(const char* n, const A&, Check c = {}) {
        Values(n, Counted(n, 12), [&] { return TakeVector(n, c); });
    }
    template <class A>
    void FixedBools(const char* n, CountOf count, const A&, Check = {}) {
        Values(n, count(schema_), [&] { return TakeBool(n); });
    }
    template <class T, class A>
    void Records(const char* n, const A&) {
        const int32_t count = Counted(n, 0);
        nlohmann::json list = nlohmann::json::array();
        for (int32_t i = 0; i < count; ++i) list.push_back(Element<T>());
        Keep(n, std::move(list));
    }
    template <class T, class A>
    void Flagged(const char* n, const A&) {
        Keep(n, TakeBool(n) ? Element<T>() : nlohmann::json(nullptr));
    }
    template <class T, class A>
    void Record(const char* n, const A&) { Keep(n, Element<T>()); }
    template <class T, class A>
    void Array(const char* n, const A& a) {
        using List = std::remove_cvref_t<decltype(detail::Storage(std::declval<typename detail::OwnerOf<A>::type&>(), a))>;
        Values(n, static_cast<int32_t>(std::tuple_size_v<List>), [&] { return Element<T>(); });
    }
    template <class T, class Count, class A>
    void FixedRecords(const char* n, Count count, const A&) {
        Values(n, count(schema_), [&] { return Element<T>(); });
    }
    template <class A, class Rest>
    void Int32With(const char* n, const A&, Rest&& rest, Check c = {}) {
        const int32_t read = Checked(n, c, in_.Int(n));
        Keep(n, read);
        rest(*this, c.mend ? static_cast<int32_t>(c.mend(read)) : read);
    }

    static nlohmann::json DateJson(uint64_t raw) {
        const uint64_t mask = (uint64_t{1} << 62) - 1;
        return nlohmann::json{{"ticks", static_cast<int64_t>(raw & mask)}, {"kind", static_cast<int>(raw >> 62)}};
    }
    // The last tick of 31 December 9999, the calendar's end.
    static constexpr uint64_t kLastTick = 3'155'378'975'999'999'999ULL;

private:
    template <class V>
    void Keep(const char* n, V&& v) {
        if (j_) (*j_)[n] = std::forward<V>(v);
    }
    SaveValueError Refused(const char* n, const std::string& why, int width) const {
        return SaveValueError(fmt::format("{}: {}", n, why), in_.index() - width);
    }
    // The value, once its kind and its check accept it (a value the check mends is reported).
    void Noted(int width, char type) {
        if (values_) values_->push_back({in_.index() - width, type});
    }
    int32_t Counted(const char* n, int width) {
        const int32_t count = in_.Count(n, width);
        Noted(4, 'i');
        return count;
    }
    template <class V>
    V Checked(const char* n, const Check& c, V v) {
        Noted(sizeof(V), std::is_floating_point_v<V> ? 'f' : std::is_signed_v<V> ? 'i' : 'u');
        if constexpr (std::is_floating_point_v<V>)
            if (!std::isfinite(v)) throw Refused(n, fmt::format("{} is not a finite number", v), sizeof(V));
        if (c.refuse) {
            const std::string why = c.refuse(static_cast<double>(v), schema_);
            if (!why.empty()) throw Refused(n, why, sizeof(V));
        }
        if (c.mend) {
            const double mended = c.mend(static_cast<double>(v));
            if (mended != static_cast<double>(v) && repairs_)
                repairs_->push_back({in_.index() - static_cast<int>(sizeof(V)),
                                     fmt::format("{} {} taken as {}", n, v, mended)});
        }
        return v;
    }
    bool TakeBool(const char* n) {
        const uint8_t b = in_.Take<uint8_t>(n);
        Noted(1, 'b');
        if (b > 1) throw Refused(n, fmt::format("bool byte {} is neither 0 nor 1", b), 1);
        return b != 0;
    }
    nlohmann::json TakeVector(const char* n, const Check& c) {
        const float x = Checked(n, c, in_.Float(n)), y = Checked(n, c, in_.Float(n)), z = Checked(n, c, in_.Float(n));
        return nlohmann::json::array({x, y, z});
    }
    uint64_t TakeDate(const char* n) {
        const uint64_t raw = in_.Take<uint64_t>(n);
        Noted(8, 'd');
        const uint64_t ticks = raw & ((uint64_t{1} << 62) - 1);
        if ((raw >> 62) == 3 || ticks > kLastTick)
            throw Refused(n, fmt::format("date {} (kind {}) is not a date of the calendar", ticks, raw >> 62), 8);
        return raw;
    }
    template <class F>
    void Values(const char* n, int32_t count, F&& take) {
        nlohmann::json list = j_ ? nlohmann::json::array() : nlohmann::json();
        for (int32_t i = 0; i < count; ++i) {
            auto v = take();
            if (j_) list.push_back(std::move(v));
        }
        Keep(n, std::move(list));
    }
    template <class T>
    nlohmann::json Element() {
        nlohmann::json e = j_ ? nlohmann::json::object() : nlohmann::json();
        Describer d(in_, schema_, j_ ? &e : nullptr, repairs_, values_);
        T::SaveRecord(d);
        return e;
    }
    Cursor& in_;
    const SaveSchema& schema_;
    nlohmann::json* j_;
    std::vector<SaveFile::Repair>* repairs_;
    std::vector<SaveFile::Value>* values_;
};

// ---------------------------------------------------------------------------------------------------
// One record at a time

// The record of `owner` as its field list gives it.
template <class O>
void Write(const O& owner, std::vector<uint8_t>& out, const SaveSchema* schema = nullptr) {
    Writer<O> w(owner, out, schema);
    O::SaveRecord(w);
}

template <class O>
std::vector<uint8_t> Write(const O& owner, const SaveSchema* schema = nullptr) {
    std::vector<uint8_t> out;
    Write(owner, out, schema);
    return out;
}

// Checks the record at `index` (SaveFileError when it does not read); returns the index after it.
template <class O>
int Check(std::span<const uint8_t> data, int index, const SaveSchema& schema, nlohmann::json* fields = nullptr) {
    Cursor in(data, index);
    Describer d(in, schema, fields);
    O::SaveRecord(d);
    return in.index();
}

// Reads the record at `index` into `owner`, which was checked already (Check).
template <class O>
int ReadChecked(O& owner, std::span<const uint8_t> data, int index, const SaveSchema* schema = nullptr) {
    Cursor in(data, index);
    Reader<O> r(owner, in, schema);
    O::SaveRecord(r);
    return in.index();
}

// Reads the record at `index` into `owner` once it reads completely: a record cut short throws
// std::out_of_range and changes nothing. Returns the index after the record.
template <class O>
int Read(O& owner, std::span<const uint8_t> data, int index, const SaveSchema* schema = nullptr) {
    static const SaveSchema none;
    try {
        Check<O>(data, index, schema ? *schema : none);
    } catch (const SaveFileError& e) {
        throw std::out_of_range(e.what());
    }
    return ReadChecked(owner, data, index, schema);
}

}  // namespace SaveFields
