#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What every streamed exchange with the hosted model service cost, kept for the life of the
// process: one record per exchange whose reply stream was read.
namespace dioravel::CostMeter {

struct Call {
    std::string model;
    std::int64_t input = 0;
    std::int64_t output = 0;
    double usd = 0;
    friend bool operator==(const Call&, const Call&) = default;
};

// US dollars per million tokens.
struct Price {
    double input;
    double output;
};

// By exact model id, else by the table id the model id begins with, else free.
Price price(std::string_view model);

// From any thread.
void record(std::string_view model, std::int64_t input, std::int64_t output);

// A copy of the log, in the order recorded.
std::vector<Call> calls();

}
