// Engine script functions declared by their C++ function and the kinds of their arguments, the
// way the OpenGL layer derives its functions from the entry points (openGlBinding.h). Each kind
// has one reader with one refusal line (what the call logs for a wrong value) and one line of
// reference text; a table entry names the function and its kinds:
//
//     jsFunction<setObjectPosition, ScriptObject<Object3d>, Number, Number, Number>(
//         "setObjectPosition", "object, x, y, z", nullptr, "Sets an object's position.")
//
// and the binding reads the arguments (refusing the call, with one log line, at the first wrong
// one), calls the function and pushes its result by its C++ type; the reference's argument list
// and wrong-argument text come from the kinds (jsReferenceArguments, jsReferenceWrongArguments).
// The policy is one for every kind: a wrong value is refused, the call is ignored, and a function
// with a result returns 0 (numbers) or undefined (strings and objects).
#pragma once

#include <climits>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "system/javascript/javascript.h"

struct Texture;

// ---- Argument kinds ----
// A kind is a record with KIND (its JsKind), WIDTH (script arguments it reads) and
// read<T>(ctx, index, function, T *value), which returns false after logging the refusal.
// Kinds whose reading runs script code (array getters) say RUNS_SCRIPT, so that the objects
// read before are looked up again afterwards.

constexpr const char *JS_REFUSED_NUMBER = "a value at {at} that is missing, not a number or not finite";
constexpr const char *JS_REFUSED_OBJECT = "a missing, released or wrong kind of {kind} at {at}";
constexpr const char *JS_REFUSED_OPTIONAL_OBJECT = "a released or wrong kind of {kind} at {at} (null or missing: none)";

// Base of the kinds: one script argument, no script code run while it is read.
struct JsKindBase {
    static constexpr unsigned WIDTH = 1;
    static constexpr bool RUNS_SCRIPT = false;
    static constexpr unsigned OBJECT_KIND = KIND_GENERAL;
};

// A finite number (as float when the parameter is a float: finite in the float range too).
struct Number : JsKindBase {
    static constexpr JsKind KIND = {"number", JS_REFUSED_NUMBER, 1, KIND_GENERAL, false, 0, 0, "1"};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        if constexpr (std::is_same_v<T, float>) {
            return jsCheckFiniteFloat(ctx, index, function, value);
        } else {
            double number = 0;
            int accepted = jsCheckFiniteNumber(ctx, index, function, &number);
            *value = (T)number;
            return accepted;
        }
    }
};

// Reads an integer in minimum … maximum into value.
template <typename T>
inline bool jsReadInteger(duk_context *ctx, duk_idx_t index, const char *function, long long minimum,
                          long long maximum, T *value)
{
    int integer = 0;
    int accepted = jsCheckInteger(ctx, index, function, minimum, maximum, &integer);
    *value = (T)integer;
    return accepted;
}

// An integer from MINIMUM to MAXIMUM (truncated toward zero).
template <long long MINIMUM, long long MAXIMUM>
struct IntegerIn : JsKindBase {
    static_assert(MINIMUM <= MAXIMUM && MINIMUM >= INT_MIN && MAXIMUM <= INT_MAX, "an int range");
    static constexpr JsKind KIND = {"integer {min} … {max}", "a value at {at} that is not an integer from {min} to {max}",
                                    1, KIND_GENERAL, false, MINIMUM, MAXIMUM, nullptr};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        return jsReadInteger(ctx, index, function, MINIMUM, MAXIMUM, value);
    }
};

// Any int (truncated toward zero).
struct Integer : JsKindBase {
    static constexpr JsKind KIND = {"integer", "a value at {at} that is missing, not a number or beyond the int range",
                                    1, KIND_GENERAL, false, INT_MIN, INT_MAX, "1"};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        return jsReadInteger(ctx, index, function, INT_MIN, INT_MAX, value);
    }
};

// A flag: a boolean or a number (nonzero is 1).
struct Flag : JsKindBase {
    static constexpr JsKind KIND = {"integer or boolean", "a value at {at} that is neither a number nor a boolean", 1,
                                    KIND_GENERAL, false, 0, 1, "1"};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        if (!duk_is_number(ctx, index) && !duk_is_boolean(ctx, index)) {
            jsRefuseArgument(ctx, index, function, "a number or a boolean");
            return false;
        }
        *value = (T)jsGetBoolean(ctx, index);
        return true;
    }
};

// A string (a name, a path, a time string); the text lives as long as the argument.
struct String : JsKindBase {
    static constexpr JsKind KIND = {"string", "a value at {at} that is not a string", 1, KIND_GENERAL, false, 0, 0,
                                    "'name'"};
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, const char **value)
    {
        *value = jsGetString(ctx, index);
        if (!*value) {
            jsRefuseArgument(ctx, index, function, "a string");
            return false;
        }
        return true;
    }
};

// The name of a global script function that the engine calls back.
struct CallbackName : JsKindBase {
    static constexpr JsKind KIND = {"string (the name of a global script function)",
                                    "a value at {at} that is not the name of a script function (a non-empty string)",
                                    1, KIND_GENERAL, false, 0, 0, "'callback'"};
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, const char **value)
    {
        *value = jsGetString(ctx, index);
        if (!*value || !**value) {
            jsRefuseArgument(ctx, index, function, "the name of a script function");
            return false;
        }
        return true;
    }
};

// An unsigned 32-bit integer.
struct Uint32 : JsKindBase {
    static constexpr JsKind KIND = {"integer 0 … 4294967295", "a value at {at} that is not a number from 0 to 4294967295",
                                    1, KIND_GENERAL, false, 0, UINT32_MAX, "1"};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        double number = duk_get_number(ctx, index);
        if (!duk_is_number(ctx, index) || !(number >= 0 && number < 4294967296.0)) {
            jsRefuseArgument(ctx, index, function, "a number from 0 to 4294967295");
            return false;
        }
        *value = (T)(uint32_t)number;
        return true;
    }
};

// A GL enumerant or bit mask, read as Uint32.
struct GlEnum : Uint32 {
    static constexpr JsKind KIND = {"GL enum", Uint32::KIND.refused, 1, KIND_GENERAL, false, 0, UINT32_MAX,
                                    "GL_ONE"};
};

// An optional argument of kind K: null or missing reads as T's zero (a null pointer, 0), or as
// no value when the parameter is a std::optional.
template <typename K>
struct Optional : K {
    static constexpr JsKind KIND = {K::KIND.text, K::KIND.refused, K::KIND.width, K::KIND.objectKind, true,
                                    K::KIND.minimum, K::KIND.maximum, K::KIND.example};
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, T *value)
    {
        if (jsArgumentAbsent(ctx, index)) {
            *value = T{};
            return true;
        }
        return K::read(ctx, index, function, value);
    }
    template <typename T>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, std::optional<T> *value)
    {
        if (jsArgumentAbsent(ctx, index)) {
            value->reset();
            return true;
        }
        T given{};
        bool accepted = K::read(ctx, index, function, &given);
        *value = given;
        return accepted;
    }
};

// A live engine object of handle kind KIND, passed as its ptr; TEXT is the reference text.
template <typename T, unsigned OBJECT, const char *TEXT>
struct ObjectArgument : JsKindBase {
    static constexpr unsigned OBJECT_KIND = OBJECT;
    static constexpr JsKind KIND = {TEXT, JS_REFUSED_OBJECT, 1, OBJECT, false, 0, 0, nullptr};
    template <typename P>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, P **value)
    {
        *value = jsCheckObject<T>(ctx, index, OBJECT, function);
        return *value != nullptr;
    }
};

// An engine object of handle kind KIND, or null or missing for none.
template <typename T, unsigned OBJECT, const char *TEXT>
struct OptionalObjectArgument : JsKindBase {
    static constexpr unsigned OBJECT_KIND = OBJECT;
    static constexpr JsKind KIND = {TEXT, JS_REFUSED_OPTIONAL_OBJECT, 1, OBJECT, true, 0, 0, nullptr};
    template <typename P>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, P **value)
    {
        T *object = nullptr;
        bool accepted = jsOptObject(ctx, index, OBJECT, function, &object);
        *value = object;
        return accepted;
    }
};

// Three finite numbers read into a record with float x, y and z.
struct Vector3 : JsKindBase {
    static constexpr unsigned WIDTH = 3;
    static constexpr JsKind KIND = {"number", JS_REFUSED_NUMBER, 3, KIND_GENERAL, false, 0, 0, "1"};
    template <typename V>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, V *value)
    {
        return jsCheckFiniteFloat(ctx, index, function, &value->x) &&
               jsCheckFiniteFloat(ctx, index + 1, function, &value->y) &&
               jsCheckFiniteFloat(ctx, index + 2, function, &value->z);
    }
};

// Four finite numbers read into a record with float r, g, b and a.
struct Color4 : JsKindBase {
    static constexpr unsigned WIDTH = 4;
    static constexpr JsKind KIND = {"number", JS_REFUSED_NUMBER, 4, KIND_GENERAL, false, 0, 0, "1"};
    template <typename C>
    static bool read(duk_context *ctx, duk_idx_t index, const char *function, C *value)
    {
        return jsCheckFiniteFloat(ctx, index, function, &value->r) &&
               jsCheckFiniteFloat(ctx, index + 1, function, &value->g) &&
               jsCheckFiniteFloat(ctx, index + 2, function, &value->b) &&
               jsCheckFiniteFloat(ctx, index + 3, function, &value->a);
    }
};

// Every argument from here on, whatever it is (for functions that print their arguments).
struct JsValues {
    duk_context *ctx;
    duk_idx_t first, count;
};
struct AnyValues : JsKindBase {
    static constexpr unsigned WIDTH = 0;
    static constexpr JsKind KIND = {"any", nullptr, 0, KIND_GENERAL, true, 0, 0, nullptr};
    static bool read(duk_context *ctx, duk_idx_t index, const char *, JsValues *value)
    {
        duk_idx_t top = duk_get_top(ctx);
        *value = {ctx, index, top > index ? top - index : 0};
        return true;
    }
};

// ---- Results ----
// A result is pushed by its C++ type; engine objects by the overloads their binding files give
// (found when the binding is instantiated). A refused call returns 0 for arithmetic results and
// undefined for the others.

inline void jsPushResult(duk_context *ctx, int value) { duk_push_int(ctx, value); }
inline void jsPushResult(duk_context *ctx, unsigned value) { duk_push_uint(ctx, value); }
inline void jsPushResult(duk_context *ctx, double value) { duk_push_number(ctx, value); }
inline void jsPushResult(duk_context *ctx, float value) { duk_push_number(ctx, value); }
inline void jsPushResult(duk_context *ctx, const char *value)
{
    if (value) {
        duk_push_string(ctx, value);
    } else {
        duk_push_null(ctx);
    }
}
// Pushes a texture as scripts see it ({ptr, name, w, h, x, y, z, id, perspective3d}); an empty object for null.
void jsPushResult(duk_context *ctx, const Texture *texture);
inline void jsPushResult(duk_context *ctx, Texture *texture) { jsPushResult(ctx, (const Texture *)texture); }

// The reference's text of a result type (a table entry may give its own).
template <typename R>
constexpr const char *jsResultText()
{
    if constexpr (std::is_void_v<R>) {
        return "nothing";
    } else if constexpr (std::is_integral_v<R>) {
        return "integer";
    } else if constexpr (std::is_floating_point_v<R>) {
        return "number";
    } else if constexpr (std::is_same_v<R, const char *>) {
        return "string";
    } else {
        return "object";
    }
}

// ---- The binding ----

// The script index of the argument of kind I: the widths of the kinds before it.
template <typename... K>
constexpr duk_idx_t jsArgumentIndex(size_t kind)
{
    constexpr unsigned widths[] = {K::WIDTH..., 0};
    duk_idx_t index = 0;
    for (size_t i = 0; i < kind; i++) {
        index += (duk_idx_t)widths[i];
    }
    return index;
}

// The argument count of the script function: every argument the kinds read, or all of them.
template <typename... K>
constexpr duk_idx_t jsArgumentCount()
{
    return ((K::WIDTH == 0) || ...) ? DUK_VARARGS : (duk_idx_t)(K::WIDTH + ... + 0);
}

// Reads every argument by its kind, calls F and pushes its result.
template <auto F, typename... K, typename R, typename... A, size_t... I>
duk_ret_t jsCall(duk_context *ctx, R (*)(A...), std::index_sequence<I...>)
{
    static_assert(sizeof...(A) == sizeof...(K), "one kind for every parameter");
    [[maybe_unused]] std::tuple<std::decay_t<A>...> values{};
    static_assert(std::is_trivially_destructible_v<decltype(values)>, "script errors unwind without destructors");
    [[maybe_unused]] const char *function = jsCurrentFunctionName(ctx);
    bool read = (K::read(ctx, jsArgumentIndex<K...>(I), function, &std::get<I>(values)) && ...);
    // NOTE: an array getter may release an object read before it; such objects are looked up again.
    if (read && (K::RUNS_SCRIPT || ...)) {
        read = ((K::OBJECT_KIND == KIND_GENERAL ||
                 K::read(ctx, jsArgumentIndex<K...>(I), function, &std::get<I>(values))) &&
                ...);
    }
    if constexpr (std::is_void_v<R>) {
        if (read) {
            F(std::get<I>(values)...);
        }
        return 0;
    } else {
        if (!read) {
            if constexpr (std::is_arithmetic_v<R>) {
                duk_push_int(ctx, 0);
                return 1;
            }
            return 0;
        }
        jsPushResult(ctx, F(std::get<I>(values)...));
        return 1;
    }
}

// The script function of F with arguments of kinds K.
template <auto F, typename... K>
duk_ret_t jsBinding(duk_context *ctx)
{
    return jsCall<F, K...>(ctx, F, std::index_sequence_for<K...>());
}

// The kinds of a signature as the reference and the tests see them.
template <typename... K>
struct JsKinds {
    static constexpr const JsKind *LIST[] = {&K::KIND..., nullptr};
};

// What a call of a function returning R gives when it is refused, for the reference.
template <typename R>
constexpr const char *jsRefusedResult()
{
    return std::is_void_v<R> ? nullptr : std::is_arithmetic_v<R> ? "0" : "undefined";
}

// The return type of a function.
template <typename R, typename... A>
R jsReturnOf(R (*)(A...));

// One table entry: the script function name that runs F with arguments of kinds K. names lists
// the arguments in order (", " apart; a name may be followed by a note, "alignment (0 none, …)");
// result is the reference's result text (null: the C++ type's); summary says what the call does
// and note adds what the kinds cannot say (what the function itself logs or refuses).
template <auto F, typename... K>
constexpr JsFunction jsFunction(const char *name, const char *names, const char *result, const char *summary,
                                const char *note = nullptr)
{
    using R = decltype(jsReturnOf(F));
    JsFunction entry{name, jsBinding<F, K...>, jsArgumentCount<K...>()};
    entry.arguments = names;
    entry.result = result ? result : jsResultText<R>();
    entry.summary = summary;
    entry.onWrongArgument = note;
    entry.kinds = JsKinds<K...>::LIST;
    entry.kindCount = sizeof...(K);
    entry.resultWhenRefused = jsRefusedResult<R>();
    return entry;
}
