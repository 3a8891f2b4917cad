// Variable: the engine's one dynamic value, a named and typed resource.
//
// A variable holds one value of its kind (VariableType), either in its own
// storage or in a native field of the engine that it is bound to. The engine's
// settings are published to scripts as bound global variables, every script
// function keeps its locals and parameters in variables, the script value
// stack holds them, and a save game is a table of them.
//
// Setters name the kind to store and convert the value to it (see the table
// in Variable.cpp); the kind written becomes the variable's kind. Typed
// numeric setters call OnChanged afterwards, text setters do not (so a text
// read from a file bypasses a console variable's range). A constant variable
// ignores every setter entirely.
//
// Binding: Bind(kind, location) points the variable at a native field of that
// kind (int32_t, uint32_t, float, bool or String) that must outlive it; null
// means its own storage. A bound variable keeps the kind it was bound with:
// a setter naming another kind stores the value converted to the bound kind,
// because the native field cannot change type. Values are read and written by
// the width of their kind: a bool as one byte, a uint as unsigned.
//
// Arrays: element i of an array is its own variable with index i and a
// pointer to element 0, the head. Only the head owns the array of element
// pointers (SetArray allocates it, the caller fills it with SetElement).
//
// Not copy-constructible (a handle belongs to one object); operator= copies a
// value the way scripts do (see CopyFrom).
//
// Speed: the script VM reads and writes variables all the time, so the int
// and float cases of the readers, of SetInt, SetFloat and of Assign are
// inline. A store is done in place (kind and word, nothing else) only for a
// quiet variable (SetQuiet: its class keeps Variable's OnChanged, which
// does nothing) that is neither bound nor constant; everything else takes
// the full setter, so what is stored is the same either way.
#pragma once

#include "Foundation/NumericConversion.h"
#include "Foundation/Resource.h"
#include "Foundation/String.h"
#include "Foundation/VariableType.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace velmar
{

// Variable's read tags are its kinds' codes (or a code for none): 1 at an
// int's and a float's, 0 at every other (see Variable::IsOwnNumber).
struct VariableOwnNumberTags
{
    uint8_t at[256];
    constexpr VariableOwnNumberTags() : at{}
    {
        at[static_cast<uint8_t>(VariableType::Int)] = 1;
        at[static_cast<uint8_t>(VariableType::Float)] = 1;
    }
};
inline constexpr VariableOwnNumberTags OwnNumberTags{};

class Variable : public Resource
{
public:
    Variable();
    ~Variable() override;

    Variable& operator=(const Variable& source);

    // Called after every typed numeric set; a plain variable does nothing.
    virtual void OnChanged();
    // The kind, the name and the value(s) on one line; see Variable.cpp.
    virtual String Describe() const;

    void SetInt(VariableType kind, int32_t value);
    void SetUint(VariableType kind, uint32_t value);
    void SetFloat(VariableType kind, float value);
    void SetDouble(VariableType kind, double value);
    // Numbers are read as atoi/atof read them, in the "C" locale.
    void SetText(VariableType kind, const char* text);
    void SetString(VariableType kind, const String& text);

    // Sets the kind and the value location (null: own storage). The value is
    // not touched, nothing is notified, and the constant flag is ignored. A
    // kind outside the table binds as Undefined.
    void Bind(VariableType newKind, void* newLocation)
    {
        kind = static_cast<uint32_t>(newKind) <= static_cast<uint32_t>(VariableType::Undefined) ? newKind
                                                                                                : VariableType::Undefined;
        SetLocation(newLocation);
    }
    // The script VM's stores, each the setter it names with the variable's
    // own kind: StoreFloat is SetFloat(GetKind(), v) ("store float"),
    // StoreInt is SetInt(GetKind(), v) ("store int"), AssignFrom is
    // Assign(GetKind(), source) (":=").
    void StoreFloat(float value);
    void StoreInt(int32_t value);
    void AssignFrom(const Variable& source);
    // StoreInt(v), and true, when it can be done in place (an int or a
    // float kind, unbound, quiet, not constant); false, with nothing done,
    // otherwise. After true the value's truth and int value are v's.
    bool StoreIntInPlace(int32_t value)
    {
        if (storeKind == IntTag)
        {
            ownWord = static_cast<uint32_t>(value);
            return true;
        }
        if (storeKind == FloatTag)
        {
            ownWord = Bits(static_cast<float>(value));
            return true;
        }
        return false;
    }
    // The script VM's raw access, for the cases that take one word and
    // nothing else: a variable whose value lives in its own word as an int
    // or a float (IsOwnInt, IsOwnFloat: what GetNumber and GetFloat then
    // read), and one whose stores of its own kind go in place (TakesIntInPlace,
    // TakesFloatInPlace: StoreInt or StoreFloat then write the word alone).
    // The Own and Put accessors are for those cases only.
    bool IsOwnInt() const { return readKind == IntTag; }
    bool IsOwnFloat() const { return readKind == FloatTag; }
    // IsOwnInt or IsOwnFloat, by one look in a table of the read tags: two
    // such tests joined are two loads and an "and", where the tests of each
    // kind would be four compares and their joins.
    bool IsOwnNumber() const { return OwnNumberTags.at[readKind] != 0; }
    bool TakesIntInPlace() const { return storeKind == IntTag; }
    bool TakesFloatInPlace() const { return storeKind == FloatTag; }
    int32_t GetOwnInt() const { return static_cast<int32_t>(ownWord); }
    float GetOwnFloat() const { return OwnFloat(); }
    void PutOwnInt(int32_t value) { ownWord = static_cast<uint32_t>(value); }
    void PutOwnFloat(float value) { ownWord = Bits(value); }
    // The word itself, for a variable that is an own int or an own float
    // (either), where the caller works out the word of either case.
    uint32_t GetOwnWord() const { return ownWord; }
    void PutOwnWord(uint32_t word) { ownWord = word; }
    // SetFloat(Float, v), and true, when it can be done in place (unbound,
    // quiet, not constant); false, with nothing done, otherwise. After true
    // the variable is the float v.
    bool SetFloatInPlace(float value)
    {
        if (storeKind == NoTag)
        {
            return false;
        }
        StoreWord(VariableType::Float, Bits(value));
        return true;
    }
    // Bind(kind, nullptr), then SetInt(kind, 0): a zero of a number kind
    // (int, uint, bool or float) in own storage.
    __attribute__((always_inline)) void ResetNumber(VariableType numberKind)
    {
        if (__builtin_expect(storeKind != NoTag, 1))
        {
            // Unbound already; every number kind's zero is the word 0.
            StoreWord(numberKind, 0);
            return;
        }
        Bind(numberKind, nullptr);
        SetInt(numberKind, 0);
    }
    // Bind(kind, nullptr); nothing to do when the variable has that kind in
    // its own storage already.
    void BindOwn(VariableType newKind)
    {
        if (newKind == kind && (flags & BoundFlag) == 0)
        {
            return;
        }
        Bind(newKind, nullptr);
    }
    void Bind(int32_t* field) { Bind(VariableType::Int, field); }
    void Bind(uint32_t* field) { Bind(VariableType::Uint, field); }
    void Bind(float* field) { Bind(VariableType::Float, field); }
    void Bind(bool* field) { Bind(VariableType::Bool, field); }
    void Bind(String* field) { Bind(VariableType::String, field); }

    // Unless constant: the source's value through the setter for the source's
    // kind (int and bool through SetInt, uint SetUint, float SetFloat, string
    // SetText), storing kind. An undefined source does nothing.
    void Assign(VariableType kind, const Variable& source);
    // Name, kind and constant flag; the source's own value is copied, a bound
    // source's location is shared. Array membership is not copied.
    void CopyFrom(const Variable& source);
    // CopyFrom of a source that is quiet, unnamed, neither bound nor
    // constant, and holds an own value of a kind other than string (a call's
    // number result): when this variable is quiet and unnamed as well, the
    // kind, its tags and the word are all that change.
    void CopyOwnNumberFrom(const Variable& source);
    // Quiet, unnamed, neither bound nor constant: a copy into it of a source
    // such as CopyOwnNumberFrom takes changes only its kind, tags and word.
    bool IsPlainCopyTarget() const { return (flags == QuietFlag) & (GetName().Length() == 0); }
    // ResetNumber of a plain copy target, which is in its own storage.
    void ResetPlainNumber(VariableType numberKind) { StoreWord(numberKind, 0); }

    // int, uint and bool "%d" (a uint prints as signed), float "%f", string
    // its text, undefined "".
    String ToString() const;
    // Room for ToString's text of any number, terminator included.
    static constexpr size_t NumberTextSize = 512;
    // ToString's text without the copy: a string value's stored text, read
    // in place (good until the variable next changes), any other value's
    // text written into buffer. length is the String's length for a string,
    // the text's strlen otherwise.
    struct TextView
    {
        const char* text;
        uint32_t length;
    };
    TextView ViewText(char (&buffer)[NumberTextSize]) const;
    // For a string value in own storage that is not constant: appends the
    // first length bytes of text (which may be this variable's own text),
    // leaving it as SetText(String, ToString() + text) would, and true.
    // False, with nothing done, for any other variable.
    bool AppendToOwnString(const char* text, uint32_t length)
    {
        if (kind != VariableType::String || (flags & (ConstantFlag | BoundFlag)) != 0)
        {
            return false;
        }
        ownText.Append(text, length);
        return true;
    }
    // A float truncated toward zero (saturating, NaN 0), a bool 0 or 1, int
    // and uint their 32 bits; a string or undefined value gives 0.
    int32_t GetNumber() const;
    // The value converted as the setters would convert it to that kind.
    uint32_t GetUint() const;
    float GetFloat() const;
    bool GetBool() const;
    // The text of a string value, else "".
    const char* GetText() const;

    VariableType GetKind() const { return kind; }
    bool IsBound() const { return (flags & BoundFlag) != 0; }
    const void* GetLocation() const { return IsBound() ? storage : nullptr; }

    bool IsConstant() const { return (flags & ConstantFlag) != 0; }
    void SetConstant(bool on) { SetFlag(ConstantFlag, on); }

    // A number that a subclass sets in its constructor so that it can be
    // told apart on the hot path without dynamic_cast; 0 for every class
    // that sets none. In use: 1 for the script value stack's slots.
    uint8_t GetClassTag() const { return classTag; }

    // Declares that this object's class does not override OnChanged, so a
    // typed setter may skip the call (see the head comment). Only the owner
    // that created the object, and knows its class, may say so.
    void SetQuiet() { SetFlag(QuietFlag, true); }
    bool IsQuiet() const { return (flags & QuietFlag) != 0; }

    // Makes this element index of the array whose element 0 is head; when
    // head is this variable, (re)allocates the element array of size entries,
    // with this variable as element 0 and the others null until stored.
    void SetArray(uint16_t size, Variable* head, uint16_t index);
    // Head only; an index outside the array is ignored.
    void SetElement(uint16_t index, Variable* element);
    Variable* GetElement(uint16_t index) const;
    bool IsArrayHead() const { return elements != nullptr; }
    Variable* GetArrayHead() const { return arrayHead; }
    uint16_t GetArraySize() const { return arraySize; }
    uint16_t GetArrayIndex() const { return arrayIndex; }

    // Describe() and "\r\n" to the run log.
    void Log() const;

protected:
    // Raw access to the stored value by the width of the current kind; the
    // caller has checked the kind.
    int32_t ReadInt() const
    {
        int32_t value = 0;
        std::memcpy(&value, Word(), sizeof(value));
        return value;
    }
    uint32_t ReadUint() const
    {
        uint32_t value = 0;
        std::memcpy(&value, Word(), sizeof(value));
        return value;
    }
    float ReadFloat() const
    {
        float value = 0.0f;
        std::memcpy(&value, Word(), sizeof(value));
        return value;
    }
    bool ReadBool() const;
    const String& ReadString() const;
    void WriteInt(int32_t value);
    void WriteUint(uint32_t value);
    void WriteFloat(float value);
    void WriteBool(bool value);
    void WriteString(const char* text);

    // printf into out, measured first: never cut, never a caller's format.
    static void AppendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The value as descriptions print it: strings in double quotes.
    void AppendValue(std::string& out) const;

    void SetClassTag(uint8_t tag) { classTag = tag; }

private:
    static constexpr uint8_t ConstantFlag = 1;
    static constexpr uint8_t QuietFlag = 2;
    // Set while bound to a native field, so one test of flags covers a store.
    static constexpr uint8_t BoundFlag = 4;
    static constexpr uint8_t StoreMask = ConstantFlag | QuietFlag | BoundFlag;

    // True when a value may be stored in place: quiet, own storage, not
    // constant.
    bool StoresInPlace() const { return (flags & StoreMask) == QuietFlag; }
    void SetFlag(uint8_t flag, bool on)
    {
        flags = on ? static_cast<uint8_t>(flags | flag) : static_cast<uint8_t>(flags & ~flag);
        Retag();
    }
    // The two kind tags, from the kind and the flags; every change of either
    // goes through here.
    void Retag()
    {
        const auto code = static_cast<uint8_t>(kind);
        readKind = IsBound() ? NoTag : code;
        storeKind = StoresInPlace() ? code : NoTag;
    }
    void SetKind(VariableType newKind)
    {
        kind = newKind;
        Retag();
    }
    void SetLocation(void* newLocation)
    {
        storage = newLocation != nullptr ? newLocation : static_cast<void*>(&ownWord);
        SetFlag(BoundFlag, newLocation != nullptr);
    }
    // Only where StoresInPlace holds.
    void StoreWord(VariableType newKind, uint32_t word)
    {
        const auto code = static_cast<uint8_t>(newKind);
        kind = newKind;
        readKind = code;
        storeKind = code;
        ownWord = word;
    }
    static uint32_t Bits(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    float OwnFloat() const
    {
        float value = 0.0f;
        std::memcpy(&value, &ownWord, sizeof(value));
        return value;
    }

    // The full setters, for every case the inline ones do not take.
    void SetIntFully(VariableType kind, int32_t value);
    void AssignFully(VariableType kind, const Variable& source);
    void CopyFromFully(const Variable& source);
    int32_t GetNumberFully() const;
    float GetFloatFully() const;

    // The kind a setter stores: the bound kind for a bound variable.
    VariableType StoreKind(VariableType requested) const { return IsBound() ? kind : requested; }
    // Where a number lives: the bound field, or ownWord.
    void* Word() { return storage; }
    const void* Word() const { return storage; }
    void FreeElements();

    static constexpr uint8_t NoTag = 0xFF;
    static constexpr uint8_t IntTag = static_cast<uint8_t>(VariableType::Int);
    static constexpr uint8_t FloatTag = static_cast<uint8_t>(VariableType::Float);

    // The fields a value access touches come first, side by side. readKind
    // is the kind while the value is in ownWord (unbound), storeKind the
    // kind while a store may be done in place (StoresInPlace); NoTag
    // otherwise. So one byte answers "a float in ownWord?" for a reader and
    // "a float that takes a float in place?" for a store.
    VariableType kind = VariableType::Undefined;
    uint8_t readKind = static_cast<uint8_t>(VariableType::Undefined);
    uint8_t storeKind = NoTag;
    uint8_t flags = 0;
    uint8_t classTag = 0;
    uint32_t ownWord = 0;
    // The bound field, or &ownWord when unbound (a Variable is never copied
    // or moved as an object, so the address stays right); a bound string
    // lives at storage, an unbound one in ownText.
    void* storage = &ownWord;
    String ownText;
    Variable* arrayHead = nullptr;
    std::unique_ptr<Variable*[]> elements;
    uint16_t arraySize = 0;
    uint16_t arrayIndex = 0;
};

// ---- the inline cases ----------------------------------------------------------
// Each is forced inline (QUILLON_VARIABLE_INLINE): the script VM's
// instruction loop is one large function, past the size at which GCC stops
// inlining into it, and which of these it would then keep out of line
// shifts with every change to the loop.
#define QUILLON_VARIABLE_INLINE __attribute__((always_inline)) inline
// The case each reader and store is named for comes first and falls
// through: GCC otherwise takes an early return for the rare path and lays
// it out of line, and a taken branch per access is what the instruction
// loop's speed is bound by.
#define QUILLON_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)

QUILLON_VARIABLE_INLINE void Variable::SetInt(VariableType requested, int32_t value)
{
    if (storeKind != NoTag)
    {
        if (requested == VariableType::Int)
        {
            StoreWord(VariableType::Int, static_cast<uint32_t>(value));
            return;
        }
        if (requested == VariableType::Float)
        {
            StoreWord(VariableType::Float, Bits(static_cast<float>(value)));
            return;
        }
    }
    SetIntFully(requested, value);
}

QUILLON_VARIABLE_INLINE void Variable::SetFloat(VariableType requested, float value)
{
    if (storeKind != NoTag)
    {
        if (requested == VariableType::Float)
        {
            StoreWord(VariableType::Float, Bits(value));
            return;
        }
        if (requested == VariableType::Int)
        {
            StoreWord(VariableType::Int, static_cast<uint32_t>(FloatToIntTruncate(value)));
            return;
        }
    }
    // A float widens to a double exactly, so every row of the setter table
    // gives the same result through SetDouble.
    SetDouble(requested, value);
}

QUILLON_VARIABLE_INLINE void Variable::StoreFloat(float value)
{
    // In place the kind stays as it is.
    if (QUILLON_LIKELY(storeKind == FloatTag))
    {
        ownWord = Bits(value);
        return;
    }
    if (storeKind == IntTag)
    {
        ownWord = static_cast<uint32_t>(FloatToIntTruncate(value));
        return;
    }
    SetFloat(kind, value);
}

QUILLON_VARIABLE_INLINE void Variable::StoreInt(int32_t value)
{
    if (QUILLON_LIKELY(storeKind == IntTag))
    {
        ownWord = static_cast<uint32_t>(value);
        return;
    }
    if (storeKind == FloatTag)
    {
        ownWord = Bits(static_cast<float>(value));
        return;
    }
    SetInt(kind, value);
}

QUILLON_VARIABLE_INLINE void Variable::Assign(VariableType requested, const Variable& source)
{
    // SetInt and SetFloat leave a constant alone themselves.
    if (source.kind == VariableType::Float)
    {
        SetFloat(requested, source.ReadFloat());
        return;
    }
    if (source.kind == VariableType::Int)
    {
        SetInt(requested, source.ReadInt());
        return;
    }
    AssignFully(requested, source);
}

QUILLON_VARIABLE_INLINE void Variable::AssignFrom(const Variable& source)
{
    // An own int into an int, an own float into a float, stored in place:
    // the word alone. The tests are joined without a branch between them.
    constexpr uint32_t wordKinds = (1u << IntTag) | (1u << FloatTag);
    static_assert(IntTag < 31 && FloatTag < 31 && (NoTag & 31u) != IntTag && (NoTag & 31u) != FloatTag);
    if (QUILLON_LIKELY((source.readKind == storeKind) & (((wordKinds >> (storeKind & 31u)) & 1u) != 0)))
    {
        ownWord = source.ownWord;
        return;
    }
    // An own float into an int, an own int into a float, in place: the
    // conversion StoreFloat and StoreInt make, without their tests.
    if ((source.readKind == FloatTag) & (storeKind == IntTag))
    {
        ownWord = static_cast<uint32_t>(FloatToIntTruncate(source.OwnFloat()));
        return;
    }
    if ((source.readKind == IntTag) & (storeKind == FloatTag))
    {
        ownWord = Bits(static_cast<float>(static_cast<int32_t>(source.ownWord)));
        return;
    }
    if (source.readKind == FloatTag)
    {
        StoreFloat(source.OwnFloat());
        return;
    }
    if (source.readKind == IntTag)
    {
        StoreInt(static_cast<int32_t>(source.ownWord));
        return;
    }
    Assign(kind, source);
}

QUILLON_VARIABLE_INLINE void Variable::CopyFrom(const Variable& source)
{
    // Two unnamed, unbound, non-constant numbers (a call's result and the
    // value it returns): only the kind and the word change.
    constexpr uint8_t mask = ConstantFlag | BoundFlag;
    if (QUILLON_LIKELY(((flags | source.flags) & mask) == 0 && source.kind != VariableType::String &&
                       (GetName().Length() | source.GetName().Length()) == 0))
    {
        kind = source.kind;
        ownWord = source.ownWord;
        // With the same flags on both (both quiet, say) the source's tags
        // are what Retag would work out here.
        if (flags == source.flags)
        {
            readKind = source.readKind;
            storeKind = source.storeKind;
            return;
        }
        Retag();
        return;
    }
    CopyFromFully(source);
}

QUILLON_VARIABLE_INLINE void Variable::CopyOwnNumberFrom(const Variable& source)
{
    // With the same flags on both the source's tags are what Retag would
    // work out here.
    if (QUILLON_LIKELY(IsPlainCopyTarget()))
    {
        kind = source.kind;
        readKind = source.readKind;
        storeKind = source.storeKind;
        ownWord = source.ownWord;
        return;
    }
    CopyFrom(source);
}

QUILLON_VARIABLE_INLINE int32_t Variable::GetNumber() const
{
    if (QUILLON_LIKELY(readKind == IntTag))
    {
        return static_cast<int32_t>(ownWord);
    }
    if (readKind == FloatTag)
    {
        return FloatToIntTruncate(OwnFloat());
    }
    return GetNumberFully();
}

QUILLON_VARIABLE_INLINE float Variable::GetFloat() const
{
    if (QUILLON_LIKELY(readKind == FloatTag))
    {
        return OwnFloat();
    }
    if (readKind == IntTag)
    {
        return static_cast<float>(static_cast<int32_t>(ownWord));
    }
    return GetFloatFully();
}

#undef QUILLON_LIKELY
#undef QUILLON_VARIABLE_INLINE

} // namespace velmar
