// Calls the service with arguments of a chosen size, through sd-bus itself
// (the bus library's generated proxy appends a byte array byte by byte).
// Prints "reply <bytes>" with the size of what a read_file or read_config
// reply carries, or "error <name>: <message>".
//
//   bulk_call write_file PATH BYTES
//   bulk_call read_file PATH
//   bulk_call save_config BYTES     a JSON text of that many bytes
//   bulk_call save_config_file PATH the text the file holds
//   bulk_call read_config

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bulk_call write_file PATH BYTES | read_file PATH | save_config BYTES | "
                             "save_config_file PATH | read_config\n");
        return 2;
    }
    const std::string method = argv[1];
    sd_bus* bus = nullptr;
    // Connected, authenticated and named before the call is built: a bus
    // like Debian's system bus drops a client that has not authenticated
    // within 5 s, and building a call of many MiB can take that long on a
    // busy machine under the sanitizers.
    const char* unique = nullptr;
    if (int r = sd_bus_open_system(&bus); r < 0 || (r = sd_bus_get_unique_name(bus, &unique)) < 0) {
        std::printf("error no bus: %s\n", std::strerror(-r));
        return 1;
    }
    sd_bus_message* call = nullptr;
    const std::string member = method == "save_config_file" ? "save_config" : method;
    sd_bus_message_new_method_call(bus, &call, "com.tavolab.morvsvc", "/com/tavolab/morvsvc", "com.tavolab.MorvSvc",
                                   member.c_str());
    int r = 0;
    if (method == "write_file" && argc == 4) {
        const std::vector<std::uint8_t> data(std::strtoull(argv[3], nullptr, 10), 'x');
        r = sd_bus_message_append(call, "sb", argv[2], 0);
        if (r >= 0) {
            r = sd_bus_message_append_array(call, 'y', data.data(), data.size());
        }
    } else if (method == "read_file" && argc == 3) {
        r = sd_bus_message_append(call, "sb", argv[2], 0);
    } else if (method == "read_config") {
    } else if (method == "save_config" && argc == 3) {
        const std::size_t size = std::strtoull(argv[2], nullptr, 10);
        const std::string text = "{\"Pad\":\"" + std::string(size - 10, 'x') + "\"}";
        r = sd_bus_message_append(call, "s", text.c_str());
    } else if (method == "save_config_file" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        r = sd_bus_message_append(call, "s", text.c_str());
    } else {
        std::fprintf(stderr, "unknown call %s\n", method.c_str());
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        return 2;
    }
    if (r < 0) {
        std::printf("error building the call: %s\n", std::strerror(-r));
        sd_bus_message_unref(call);
        sd_bus_flush_close_unref(bus);
        return 1;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // A message of many MiB takes sd-bus in a service built with sanitizers
    // (which copy on every realloc) a long while to read.
    r = sd_bus_call(bus, call, 240 * 1000000ULL, &error, &reply);
    if (r < 0) {
        std::printf("error %s: %s\n", error.name ? error.name : "(none)",
                    error.message ? error.message : std::strerror(-r));
    } else {
        std::size_t size = 0;
        if (method == "read_file") {
            const void* data = nullptr;
            sd_bus_message_read_array(reply, 'y', &data, &size);
        } else if (method == "read_config") {
            const char* text = "";
            sd_bus_message_read_basic(reply, 's', &text);
            size = std::strlen(text);
        }
        std::printf("reply %zu\n", size);
    }
    std::fflush(stdout);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
    sd_bus_flush_close_unref(bus);
    return 0;
}
