#!/usr/bin/env python3
"""Writes the shop's price rows: the prices of templates/finish/shop.json and its variants
shop<P>.json, one per tier of stack a level lets a player carry to its shop.

Every stand of a row costs about the same (a tier's price P, a few percent more per stand), so
whatever gifts earlier levels bought, a stack of one to four times P buys one to three gifts:
a shop finale of 4 to 10 s. A level picks the tier of the stack it lets a player reach.

    tools/shop-tiers.py          # rewrites the rows in content/templates/finish/
"""
import json
import pathlib
import re

BANKNOT_HEIGHT = 0.06  # content/data/settings.json: banknotHeight
BASE_TIER = 45         # shop.json's own row
TIERS = [20, 60, 100, 200]
GROWTH = 0.03          # each further stand costs this much more

ROOT = pathlib.Path(__file__).resolve().parent.parent
FINISH = ROOT / "content" / "templates" / "finish"


def prices(tier, count):
    return [int(round(tier * (1 + GROWTH * i))) for i in range(count)]


def height(price):
    # A quarter banknote under the price, so that exactly that many banknotes afford it.
    return round((price - 0.25) * BANKNOT_HEIGHT, 4)


def strip_comments(text):
    return "\n".join(l for l in text.splitlines() if not l.lstrip().startswith("//"))


def main():
    shop_path = FINISH / "shop.json"
    text = shop_path.read_text()
    shop = json.loads(strip_comments(text))
    items = next(c for o in shop["children"] if o["name"] == "shop"
                 for c in o["components"] if c["type"] == "finishShop")["myShopItems"]
    base = iter(prices(BASE_TIER, len(items)))
    text = re.sub(r'"myHeigh": [0-9.]+', lambda m: f'"myHeigh": {height(next(base))}', text)
    shop_path.write_text(text)
    for tier in TIERS:
        row = [dict(item, myHeigh=height(p)) for item, p in zip(items, prices(tier, len(items)))]
        variant = {
            "template": "templates/finish/shop.json",
            "name": "shopFinish",
            "overrides": {"shopFinish/shop": {"finishShop": {"myShopItems": row}}},
        }
        body = json.dumps(variant, indent=2)
        (FINISH / f"shop{tier}.json").write_text(
            f"// The shop with every stand at about {tier} banknotes (tools/shop-tiers.py writes it).\n"
            + body + "\n")


if __name__ == "__main__":
    main()
