#pragma once
// Checks that registered declarations exist and were registered in a given order: each
// declaration is looked up as the engine parses it, then its place in the engine's list.

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Global functions of namespace `ns`, in registration order.
inline void ExpectGlobalFunctionsInOrder(AngelScript::asIScriptEngine* engine, const char* ns,
                                         const std::vector<std::string>& declarations) {
  const std::string saved = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace(ns);
  int last = -1;
  for (const std::string& declaration : declarations) {
    SCOPED_TRACE(std::string(ns) + " " + declaration);
    AngelScript::asIScriptFunction* function = engine->GetGlobalFunctionByDecl(declaration.c_str());
    ASSERT_NE(function, nullptr);
    int index = -1;
    for (AngelScript::asUINT i = 0; i < engine->GetGlobalFunctionCount(); ++i)
      if (engine->GetGlobalFunctionByIndex(i) == function) index = static_cast<int>(i);
    EXPECT_GT(index, last);
    last = index;
  }
  engine->SetDefaultNamespace(saved.c_str());
}

// Methods of a registered type (its declaration, e.g. "sf::Sound"), in registration order.
inline void ExpectMethodsInOrder(AngelScript::asIScriptEngine* engine, const char* type,
                                 const std::vector<std::string>& declarations) {
  AngelScript::asITypeInfo* info = engine->GetTypeInfoByDecl(type);
  ASSERT_NE(info, nullptr) << type;
  const std::string saved = engine->GetDefaultNamespace();
  engine->SetDefaultNamespace(info->GetNamespace());
  int last = -1;
  for (const std::string& declaration : declarations) {
    SCOPED_TRACE(std::string(type) + " " + declaration);
    AngelScript::asIScriptFunction* method = info->GetMethodByDecl(declaration.c_str());
    ASSERT_NE(method, nullptr);
    int index = -1;
    for (AngelScript::asUINT i = 0; i < info->GetMethodCount(); ++i)
      if (info->GetMethodByIndex(i) == method) index = static_cast<int>(i);
    EXPECT_GT(index, last);
    last = index;
  }
  EXPECT_EQ(info->GetMethodCount(), declarations.size()) << type << ": unexpected methods";
  engine->SetDefaultNamespace(saved.c_str());
}

// The names and values of an enumeration, in order.
inline void ExpectEnumValues(AngelScript::asIScriptEngine* engine, const char* type,
                             const std::vector<std::pair<std::string, int>>& values) {
  AngelScript::asITypeInfo* info = engine->GetTypeInfoByDecl(type);
  ASSERT_NE(info, nullptr) << type;
  ASSERT_EQ(info->GetEnumValueCount(), values.size()) << type;
  for (AngelScript::asUINT i = 0; i < values.size(); ++i) {
    int value = -1;
    const char* name = info->GetEnumValueByIndex(i, &value);
    EXPECT_EQ(name, values[i].first) << type << " #" << i;
    EXPECT_EQ(value, values[i].second) << type << " #" << i;
  }
}
