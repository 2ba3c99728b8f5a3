#pragma once
// Script functions: a name, declared arguments and a result type, and the
// five built-in string and date functions of every context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "script/DeviceScriptExpression.h"
#include "script/DeviceScriptVariable.h"

class NLX_DeviceScriptContext;

// The argument values of one call, one record per argument.
class NLX_DeviceScriptCallStackEntry {
  public:
    virtual ~NLX_DeviceScriptCallStackEntry() = default;

    std::vector<NLX_DeviceScriptPrimaryExpression> arguments;
};

class NLX_DeviceScriptFunction {
  public:
    explicit NLX_DeviceScriptFunction(const std::wstring& name) : m_name(name) {}
    NLX_DeviceScriptFunction(const NLX_DeviceScriptFunction&) = delete;
    NLX_DeviceScriptFunction& operator=(const NLX_DeviceScriptFunction&) = delete;
    virtual ~NLX_DeviceScriptFunction() = default;

    NLX_Status AddArgument(const std::wstring& name, int32_t type);
    void SetResultType(int32_t type) { m_resultType = type; }

    const std::wstring& GetName() const { return m_name; }
    int32_t GetResultType() const { return m_resultType; }
    size_t GetArgumentCount() const { return m_arguments.size(); }
    const NLX_DeviceScriptVariable& GetArgument(size_t index) const { return *m_arguments[index]; }

    // The arguments arrive converted to their declared types, in declaration
    // order; the result arrives with the declared result type and takes the
    // value in that type's field. Callers do not examine the status: a
    // failing function does not stop the script.
    virtual NLX_Status Execute(NLX_DeviceScriptContext& context,
                               const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                               NLX_DeviceScriptPrimaryExpression& result) = 0;

  private:
    std::wstring m_name;
    int32_t m_resultType = NLX_SCRIPT_TYPE_NONE;
    std::vector<std::unique_ptr<NLX_DeviceScriptVariable>> m_arguments;
};

// length(string): the count of UTF-16 code units (a character above U+FFFF
// counts two).
class NLX_DeviceScriptFunctionStrLength : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionStrLength();
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;
};

// rfind(string, startpos, searchterm): the index of the last character at or
// before startpos that is any character of searchterm; -1 for none. A
// negative startpos, or one past the end, starts at the last character.
class NLX_DeviceScriptFunctionStrRFind : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionStrRFind();
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;
};

// padleft(string, padchar, count): puts whole copies of the pad in front
// until the string has count characters, cutting only the last copy. An
// empty pad leaves the string as it is.
class NLX_DeviceScriptFunctionStrPadLeft : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionStrPadLeft();
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;
};

// substring(string, start, len): at most len characters from start; a start
// of 0 or less is 0, a len of 0 or less runs to the end.
class NLX_DeviceScriptFunctionStrSubstring : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionStrSubstring();
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;
};

// datestr(): the local time as "YYYY/MM/DD hh:mm:ss".
class NLX_DeviceScriptFunctionDateStr : public NLX_DeviceScriptFunction {
  public:
    NLX_DeviceScriptFunctionDateStr();
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression& result) override;
};
