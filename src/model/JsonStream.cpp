// Reading the JSON forms from the parser's events, with no value tree in between.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Json.h"
#include "model/JsonFields.h"

namespace qb::json {
namespace {

using nlohmann::json;
using namespace detail;

// Decodes one of the three forms from the parser's events, with no value tree. A syntax error anywhere wins
// over a decoding error, so the first decoding error is kept until the whole text has parsed; a record is
// decoded once its object closes, so its fields are checked in field order and a repeated key counts with its
// last value.
class StreamReader final {
public:
    enum class Form { script, manifest, take };

    explicit StreamReader(Form form)
        : form_(form)
    {
    }

    void read(std::string_view bytes)
    {
        // The depth is counted on the way instead of in a pass of its own: in well-formed text it is the
        // depth of the brackets. Only a text that fails to parse needs the count over all of it, which wins
        // over the syntax error.
        try {
            json::sax_parse(bytes.begin(), bytes.end(), this);
        } catch (const nlohmann::json::exception& error) {
            checkDepth(bytes);
            invalidJson(error);
        }
        if (failure_) {
            throw *failure_;
        }
    }

    std::vector<ScriptBlock> blocks;
    std::vector<Take> takes;

    // The parser's events.
    bool null() { return scalar(Kind::null); }
    bool boolean(bool value)
    {
        flag_ = value;
        return scalar(Kind::boolean);
    }
    bool number_integer(json::number_integer_t) { return scalar(Kind::number); }
    bool number_unsigned(json::number_unsigned_t) { return scalar(Kind::number); }
    bool number_float(json::number_float_t, const std::string&) { return scalar(Kind::number); }
    bool string(std::string& value)
    {
        text_ = &value;
        return scalar(Kind::string);
    }
    bool binary(json::binary_t&) { return scalar(Kind::other); }
    bool start_object(std::size_t) { return open(Kind::object); }
    bool start_array(std::size_t) { return open(Kind::array); }
    bool key(std::string& name)
    {
        if (skipped_ == 0) {
            key_ = name;
        }
        return true;
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& error)
    {
        throw error;
    }

private:
    // Where the next value stands.
    enum class Place {
        top,
        scriptElement, // an element of the script's array
        manifestMember, // a member of the manifest object
        takesElement, // an element of the manifest's take list
        recordMember, // a member of a block or take object
        done,
    };

    void fail(const JsonDecodeError& error)
    {
        if (!failure_) {
            failure_ = error;
        }
    }

    // A decoding error that counts only if its "takes" member is the last one of that name.
    void failTakes(const JsonDecodeError& error)
    {
        if (!takesFailure_) {
            takesFailure_ = error;
        }
    }

    bool recordIsTake() const { return form_ != Form::script; }

    void beginRecord()
    {
        for (Member& member : blockMembers_) {
            member.kind = Kind::missing;
        }
        for (Member& member : takeMembers_) {
            member.kind = Kind::missing;
        }
        place_ = Place::recordMember;
    }

    Member* recordSlot()
    {
        return recordIsTake() ? memberNamed(takeMembers_, takeKeys, key_) : memberNamed(blockMembers_, blockKeys, key_);
    }

    // A value of kind `kind` at the current place; a container's members follow only when it is entered.
    // Returns whether it is entered.
    bool value(Kind kind)
    {
        switch (place_) {
        case Place::top:
            return topValue(kind);
        case Place::scriptElement:
            if (kind == Kind::object) {
                beginRecord();
                return true;
            }
            fail(mismatch(Path {}.element(index_), "an object", kind));
            place_ = Place::done;
            return false;
        case Place::manifestMember:
            return manifestMemberValue(kind);
        case Place::takesElement:
            if (kind == Kind::object) {
                beginRecord();
                return true;
            }
            failTakes(mismatch(Path {}.member("takes").element(index_), "an object", kind));
            ++index_;
            return false;
        case Place::recordMember:
            recordMemberValue(kind);
            return false;
        case Place::done:
            return false;
        }
        return false;
    }

    // The whole text: the script's array, or the manifest's or a take's object.
    bool topValue(Kind kind)
    {
        if (form_ == Form::script) {
            if (kind == Kind::array) {
                place_ = Place::scriptElement;
                return true;
            }
            fail(mismatch(Path {}, "an array of blocks", kind));
        } else if (kind == Kind::object) {
            if (form_ == Form::manifest) {
                place_ = Place::manifestMember;
            } else {
                beginRecord();
            }
            return true;
        } else {
            fail(mismatch(Path {}, "an object", kind));
        }
        place_ = Place::done;
        return false;
    }

    // Of the manifest's members only "takes" is read.
    bool manifestMemberValue(Kind kind)
    {
        if (key_ != "takes") {
            return false;
        }
        // A repeated "takes" replaces what the earlier one held, its errors included.
        takesKind_ = kind;
        takes.clear();
        takesFailure_.reset();
        index_ = 0;
        if (kind == Kind::array) {
            place_ = Place::takesElement;
            return true;
        }
        return false;
    }

    // A member of a block or take is kept in its field's slot until the record closes; others are ignored.
    void recordMemberValue(Kind kind)
    {
        if (Member* slot = recordSlot()) {
            slot->kind = kind;
            if (kind == Kind::string) {
                slot->text.assign(*text_);
            } else if (kind == Kind::boolean) {
                slot->flag = flag_;
            }
        }
    }

    bool scalar(Kind kind)
    {
        if (skipped_ == 0) {
            value(kind);
        }
        return true;
    }

    bool open(Kind kind)
    {
        if (++depth_ > maximumDepth) {
            throw tooDeep();
        }
        if (skipped_ > 0 || !value(kind)) {
            ++skipped_;
        }
        return true;
    }

    bool close()
    {
        --depth_;
        if (skipped_ > 0) {
            --skipped_;
            return true;
        }
        switch (place_) {
        case Place::scriptElement: // the script's array
        case Place::manifestMember: // the manifest object
            if (form_ == Form::manifest) {
                finishManifest();
            }
            place_ = Place::done;
            break;
        case Place::takesElement: // the take list
            place_ = Place::manifestMember;
            break;
        case Place::recordMember:
            finishRecord();
            break;
        case Place::top:
        case Place::done:
            break;
        }
        return true;
    }

    void finishRecord()
    {
        switch (form_) {
        case Form::script:
            place_ = Place::scriptElement;
            if (!failure_) {
                try {
                    blocks.push_back(blockFrom(blockMembers_, Path {}.element(index_)));
                } catch (const JsonDecodeError& error) {
                    fail(error);
                }
            }
            break;
        case Form::manifest:
            place_ = Place::takesElement;
            if (!takesFailure_) {
                try {
                    takes.push_back(takeFrom(takeMembers_, Path {}.member("takes").element(index_)));
                } catch (const JsonDecodeError& error) {
                    failTakes(error);
                }
            }
            break;
        case Form::take:
            place_ = Place::done;
            try {
                takes.push_back(takeFrom(takeMembers_, Path {}));
            } catch (const JsonDecodeError& error) {
                fail(error);
            }
            break;
        }
        ++index_;
    }

    void finishManifest()
    {
        try {
            Member takesMember;
            takesMember.kind = takesKind_;
            requirePresent(takesMember, "takes", Path {});
        } catch (const JsonDecodeError& error) {
            fail(error);
            return;
        }
        if (takesKind_ != Kind::array) {
            fail(mismatch(Path {}.member("takes"), "an array of takes", takesKind_));
        } else if (takesFailure_) {
            fail(*takesFailure_);
        }
    }

    Form form_;
    Place place_ = Place::top;
    std::size_t depth_ = 0;
    std::size_t skipped_ = 0; // depth inside a container whose content is not read
    std::size_t index_ = 0; // of the current element of the script or the take list
    std::string key_;
    const std::string* text_ = nullptr;
    bool flag_ = false;
    Members<blockFields.size()> blockMembers_;
    Members<5> takeMembers_;
    Kind takesKind_ = Kind::missing;
    std::optional<JsonDecodeError> failure_;
    std::optional<JsonDecodeError> takesFailure_;
};

} // namespace

std::vector<ScriptBlock> readScript(std::string_view bytes)
{
    if (std::optional<std::vector<ScriptBlock>> blocks = scanScript(bytes)) {
        return std::move(*blocks);
    }
    StreamReader reader(StreamReader::Form::script);
    reader.read(bytes);
    return std::move(reader.blocks);
}

Manifest readManifest(std::string_view bytes)
{
    if (std::optional<std::vector<Take>> takes = scanManifest(bytes)) {
        return Manifest {std::move(*takes)};
    }
    StreamReader reader(StreamReader::Form::manifest);
    reader.read(bytes);
    return Manifest {std::move(reader.takes)};
}

Take readTake(std::string_view bytes)
{
    if (std::optional<Take> take = scanTake(bytes)) {
        return std::move(*take);
    }
    StreamReader reader(StreamReader::Form::take);
    reader.read(bytes);
    return std::move(reader.takes.front());
}

} // namespace qb::json
