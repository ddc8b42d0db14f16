/*
 * Builds the JavaScript text that hands an answer or a channel message to the page's callback
 * registry. JSON answers become their JSON text, raw answers become an ArrayBuffer literal, and
 * both are wrapped in a runCallback call.
 */
#include "bridge/page_callback.h"

#include "bridge/protocol.h"

namespace zentario::bridge {

void append_byte_list(std::string& out, std::string_view bytes) {
  // Each byte takes at most four characters (three digits and a comma), so one reservation covers
  // the list.
  out.reserve(out.size() + bytes.size() * 4 + 16);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ',';
    out += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
}

std::string array_buffer_expression(std::string_view bytes) {
  std::string out = "new Uint8Array([";
  append_byte_list(out, bytes);
  out += "]).buffer";
  return out;
}

std::string answer_expression(const Answer& answer) {
  if (answer.kind == Answer::Kind::Raw) return array_buffer_expression(answer.bytes);
  return to_json_text(answer.value);
}

std::string run_callback_script(std::uint32_t id, std::string_view expression) {
  std::string script(protocol::kBridgeGlobal);
  script += ".runCallback(";
  script += std::to_string(id);
  script += ", ";
  script += expression;
  script += ");";
  return script;
}

}  // namespace zentario::bridge
