// Scripts that run the page's callback registry (answers on the message
// channel, channel messages).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/answer.h"

namespace zentario::bridge {

// Appends the bytes' values as decimal numbers between commas ("0,255,7").
void append_byte_list(std::string& out, std::string_view bytes);

// A JavaScript expression for bytes: an ArrayBuffer built from their values.
std::string array_buffer_expression(std::string_view bytes);

// A JavaScript expression for an answer's value (JSON text or ArrayBuffer).
std::string answer_expression(const Answer& answer);

// "window.__ZENTARIO_INTERNALS__.runCallback(<id>, <expression>);"
std::string run_callback_script(std::uint32_t id, std::string_view expression);

}  // namespace zentario::bridge
