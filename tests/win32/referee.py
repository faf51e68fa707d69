"""The test game's truth as the assistant's counters: shared by the Windows end-to-end
checks."""


def referee(spins):
    """The counters as the assistant keeps them: a spin's net is its win less its bet,
    left out when below -5 or above 100000; best is the largest win."""
    count = tokens = best = 0
    for bet, win in spins:
        net = win - bet
        if net < -5 or net > 100000:
            net = 0
        count += 1
        tokens += net
        if win > 0 and win > best:
            best = win
    return {"spins": count, "tokens": tokens, "best": best}
