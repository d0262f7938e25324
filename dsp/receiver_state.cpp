/*
 * Defines the shared record Rx and resets it by whole assignment.
 */
#include "dsp/receiver_state.h"

ReceiverState Rx;

void ResetReceiverState() {
  Rx = ReceiverState{};
}
