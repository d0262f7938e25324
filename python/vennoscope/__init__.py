"""Vennoscope's signal chain from Python: render recordings exactly as
`vennoscope --render` does, or feed the receiver samples as they come.

    import vennoscope
    result = vennoscope.render("night.wav", mode=6, centre=1000)
    result.columns      # the peak CSV as a pandas DataFrame
    result.levels       # every column's 205 levels in dB (numpy)
    result.save("out/night")
"""

from ._render import Render, render
from ._receiver import Receiver

__all__ = ["render", "Render", "Receiver"]
